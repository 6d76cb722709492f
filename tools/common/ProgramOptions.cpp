/*
 * Registers the viewer options, whose results land in the caller's variables.
 */
#include "ProgramOptions.h"

#include "StatProtocol.h"

namespace tools {

void AddViewerOptions(OptionParser* parser, std::string* signature, bool* noStart)
{
    if (noStart != nullptr)
        parser->Flag("--no-start",
                     "exit with status 2 when no viewer runs, instead of starting one", noStart);
    // The help names kViewerSignature, not what signature holds, so the caller's initial value has
    // to match it.
    parser->Text("--signature", "SIG",
                 std::string("the viewer's signature (default ") + stat_protocol::kViewerSignature +
                     ")",
                 signature);
}

} // namespace tools
