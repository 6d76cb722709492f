// The command line of zentrel-send, turned into a message and where to send
// it:
//   zentrel-send [--signature SIG] [--what CODE] [--timeout TIME] FIELD...
// FIELD is name=value[,value...] or name:type=value[,value...], with type
// string, float, double, int32, int64, bool or point (x,y; several points
// separated by ';'). Untyped, "id" is a string, "window_position" a point,
// and every other field a float. A name given again adds its values to the
// same field. To Zentrel, only the codes it knows go, and a 'stat' message
// is refused unless the viewer would show it as given.
#ifndef ZENTREL_SEND_COMMAND_LINE_H
#define ZENTREL_SEND_COMMAND_LINE_H

#include "OptionParser.h"

#include <Message.h>

#include <string>
#include <vector>

namespace tools::send {

class SendCommandLine {
public:
    static const char* const kDefaultSignature;

    SendCommandLine();

    // The options and fields, read into this object.
    OptionParser Parser();
    // B_OK, or B_BAD_VALUE with Error() saying what is wrong.
    status_t Parse(const std::vector<std::string>& arguments);

    bool WantsHelp() const { return fHelp; }
    bool WantsVersion() const { return fVersion; }
    // Whether the message goes to Zentrel.
    bool ToViewer() const { return fSignature == kDefaultSignature; }
    const std::string& Signature() const { return fSignature; }
    // Microseconds; B_INFINITE_TIMEOUT unless --timeout was given.
    bigtime_t Timeout() const { return fTimeout; }
    const BMessage& Message() const { return fMessage; }
    const std::string& Error() const { return fError; }

private:
    status_t ParseField(const std::string& argument);
    status_t AddValues(const std::string& name, const std::string& type, const std::string& values);
    status_t AddValue(const std::string& name, const std::string& type, const std::string& value);
    status_t CheckForViewer();
    status_t CheckStat();
    status_t Fail(const std::string& error);

    std::string fSignature = kDefaultSignature;
    bigtime_t fTimeout = B_INFINITE_TIMEOUT;
    BMessage fMessage;
    std::string fError;
    bool fHelp = false;
    bool fVersion = false;
};

} // namespace tools::send

#endif
