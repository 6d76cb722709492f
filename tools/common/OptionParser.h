// One command line's options, from which both the parse and the --help text
// come. Options are "--name VALUE" or "--name=VALUE"; "--" ends them, and
// every other word is an operand. --help (-h) and --version are every
// program's. A problem is one line that names it: "unknown option --bogus",
// "--interval: 'x' is not a duration".
#ifndef ZENTREL_TOOLS_OPTION_PARSER_H
#define ZENTREL_TOOLS_OPTION_PARSER_H

#include "Duration.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tools {

class OptionParser {
public:
    // Takes a value; or says what is wrong with it, as a phrase that follows
    // the quoted value ("is not a duration").
    using Reader = std::function<std::optional<std::string>(const std::string& value)>;

    // `usage` follows "usage: PROGRAM "; `about` is the paragraph under it.
    OptionParser(std::string program, std::string usage, std::string about);

    void Flag(std::string name, std::string help, bool* set);
    void Value(std::string name, std::string valueName, std::string help, Reader read);
    // Text that may not be empty.
    void Text(std::string name, std::string valueName, std::string help, std::string* into);
    // A whole number from `least` to `most`.
    void Whole(std::string name, std::string valueName, std::string help, long least, long most,
               const std::function<void(long)>& set);
    // A duration from `least` to `most`; a bare number is in `bare`. The help
    // text gets the default (what `into` holds now) and the bare unit.
    void Time(std::string name, std::string help, DurationUnit bare, Duration least, Duration most,
              Duration* into);
    // Likewise, with no default to show.
    void Time(std::string name, std::string help, DurationUnit bare, Duration least, Duration most,
              const std::function<void(Duration)>& set);
    // The words that are no options; without a reader, a word is refused.
    // The reader's problem is the whole line ("'x' is not a URL").
    void Operands(Reader read);
    // The paragraph at the end of the help text (the exit statuses).
    void Footer(std::string text);
    // A last look at the whole command line, unless help or the version is
    // asked for: the problem, or nothing.
    void Check(std::function<std::optional<std::string>()> check);

    // False, with Error() set, at the first problem.
    bool Parse(const std::vector<std::string>& args);
    const std::string& Error() const { return fError; }
    bool WantsHelp() const { return fHelp; }
    bool WantsVersion() const { return fVersion; }
    std::string HelpText() const;
    const std::string& Program() const { return fProgram; }

private:
    struct Option {
        std::string name;
        std::string valueName; // empty for a flag
        std::string help;
        Reader read;
        bool* flag = nullptr;
    };

    const Option* Find(const std::string& name) const;
    bool Take(const Option& option, const std::string& value);
    bool Fail(std::string problem);

    std::string fProgram;
    std::string fUsage;
    std::string fAbout;
    std::string fFooter;
    std::vector<Option> fOptions;
    Reader fOperands;
    std::function<std::optional<std::string>()> fCheck;
    bool fHelp = false;
    bool fVersion = false;
    std::string fError;
};

// What a program does with its command line before it runs: nothing when
// it is to run on, else the exit status once the help text, the version or
// the problem (one line, "see --help") is out.
std::optional<int> ReadCommandLine(OptionParser& parser, int argc, char** argv);

} // namespace tools

#endif
