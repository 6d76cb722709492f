/*
 * Keeps one list of options that drives both the parsing and the help text. Text, Whole and both
 * Time methods wrap their checks in a reader and hand it to Value; Parse then finds the option
 * that a word names and lets Take run its reader. The first problem goes through Fail into the
 * error text and ends the parse. Options must be registered before Parse, and the variables they
 * write to must live until it returns.
 */
#include "OptionParser.h"

#include "ExitStatus.h"
#include "WholeNumber.h"

#include <cstdio>

namespace tools {

namespace {

constexpr size_t kNameColumn = 2;
constexpr size_t kHelpColumn = 24;
constexpr size_t kWidth = 79;

// `text` in lines of at most kWidth, each after `indent` blanks (the first
// after `firstIndent` characters already written).
std::string Wrapped(const std::string& text, size_t indent, size_t firstIndent)
{
    std::string out;
    size_t column = firstIndent;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // A word that ends at column 79 still fits: 74 + 1 + 4 = 79 stays, and a fifth letter
        // breaks the line. The first word of a line is placed whatever its length.
        if (column > indent && column + 1 + word.size() > kWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            column++;
        }
        out += word;
        column += word.size();
        start = end + 1;
    }
    return out;
}

} // namespace

OptionParser::OptionParser(std::string program, std::string usage, std::string about)
    : fProgram(std::move(program)), fUsage(std::move(usage)), fAbout(std::move(about))
{
}

void OptionParser::Flag(std::string name, std::string help, bool* set)
{
    // A non-null flag pointer is what marks an option without a value in Parse, so the empty
    // reader is never called.
    fOptions.push_back({std::move(name), "", std::move(help), nullptr, set});
}

void OptionParser::Value(std::string name, std::string valueName, std::string help, Reader read)
{
    fOptions.push_back({std::move(name), std::move(valueName), std::move(help), std::move(read)});
}

void OptionParser::Text(std::string name, std::string valueName, std::string help,
                        std::string* into)
{
    Value(std::move(name), std::move(valueName), std::move(help),
          [into](const std::string& value) -> std::optional<std::string> {
              if (value.empty())
                  return "is empty";
              *into = value;
              return std::nullopt;
          });
}

void OptionParser::Whole(std::string name, std::string valueName, std::string help, long least,
                         long most, const std::function<void(long)>& set)
{
    // The capture copies the limits and set, since the reader is called after this method has
    // returned.
    Value(std::move(name), std::move(valueName), std::move(help),
          [=](const std::string& value) -> std::optional<std::string> {
              long number = 0;
              if (!ParseWhole(value, least, most, &number))
                  return "is not a whole number from " + std::to_string(least) + " to " +
                         std::to_string(most);
              set(number);
              return std::nullopt;
          });
}

void OptionParser::Time(std::string name, std::string help, DurationUnit bare, Duration least,
                        Duration most, Duration* into)
{
    // The bracket stays open and the ";" tells the other overload to finish it: "(default 10s; a
    // bare number is seconds)".
    help += " (default " + DurationText(*into) + ";";
    Time(std::move(name), std::move(help), bare, least, most,
         [into](Duration duration) { *into = duration; });
}

void OptionParser::Time(std::string name, std::string help, DurationUnit bare, Duration least,
                        Duration most, const std::function<void(Duration)>& set)
{
    help += (help.ends_with(";") ? " a bare number is " : " (a bare number is ") +
            std::string(bare.name) + ")";
    Value(std::move(name), "TIME", std::move(help),
          [=](const std::string& value) -> std::optional<std::string> {
              const std::optional<Duration> duration = ParseDuration(value, bare);
              if (!duration.has_value())
                  return std::string("is not a duration");
              // Both limits are themselves allowed.
              if (*duration < least || *duration > most)
                  return "is not from " + DurationText(least) + " to " + DurationText(most);
              set(*duration);
              return std::nullopt;
          });
}

void OptionParser::Operands(Reader read)
{
    fOperands = std::move(read);
}

void OptionParser::Footer(std::string text)
{
    fFooter = std::move(text);
}

void OptionParser::Check(std::function<std::optional<std::string>()> check)
{
    fCheck = std::move(check);
}

// The pointer leads into fOptions and is good until another option is added.
const OptionParser::Option* OptionParser::Find(const std::string& name) const
{
    for (const Option& option : fOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

// Returns false so that a caller can record the problem and leave in one statement.
bool OptionParser::Fail(std::string problem)
{
    fError = std::move(problem);
    return false;
}

bool OptionParser::Take(const Option& option, const std::string& value)
{
    if (const std::optional<std::string> problem = option.read(value))
        return Fail(option.name + ": '" + value + "' " + *problem);
    return true;
}

bool OptionParser::Parse(const std::vector<std::string>& args)
{
    bool onlyOperands = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& arg = args[i];
        // A lone "-" is an operand, and so is an empty word; after "--" even "--help" is one.
        if (onlyOperands || arg == "-" || !arg.starts_with("-")) {
            if (!fOperands)
                return Fail("unexpected argument '" + arg + "'");
            if (const std::optional<std::string> problem = fOperands(arg))
                return Fail(*problem);
            continue;
        }
        if (arg == "--") {
            onlyOperands = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            // The loop goes on, so a wrong word after --help still fails the parse.
            fHelp = true;
            continue;
        }
        if (arg == "--version") {
            fVersion = true;
            continue;
        }
        // Splits at the first '=', so a value may contain more of them; without one, equals is
        // npos and the name is the whole word.
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const Option* option = Find(name);
        if (option == nullptr)
            return Fail("unknown option " + name);
        if (option->flag != nullptr) {
            if (equals != std::string::npos)
                return Fail(name + " takes no value");
            *option->flag = true;
            continue;
        }
        if (equals == std::string::npos && i + 1 >= args.size())
            return Fail(name + " needs a value");
        // ++i takes the next word as it stands, even one that starts with '-', and keeps the loop
        // from reading it again; "--name=" passes an empty value to the reader.
        if (!Take(*option, equals == std::string::npos ? args[++i] : arg.substr(equals + 1)))
            return false;
    }
    // Help and version skip the last check, which could otherwise refuse a command line that only
    // asks for them.
    if (fHelp || fVersion || !fCheck)
        return true;
    const std::optional<std::string> problem = fCheck();
    return !problem.has_value() || Fail(*problem);
}

std::string OptionParser::HelpText() const
{
    std::string text =
        "usage: " + fProgram + " " + fUsage + "\n\n" + Wrapped(fAbout, 0, 0) + "\n\n";
    // Parse handles these two itself, so they join a copy of the list, for the text only.
    std::vector<Option> all = fOptions;
    all.push_back({"--help", "", "show this text", nullptr, nullptr});
    all.push_back({"--version", "", "show the version", nullptr, nullptr});
    for (const Option& option : all) {
        std::string line = std::string(kNameColumn, ' ') + option.name;
        if (!option.valueName.empty())
            line += " " + option.valueName;
        // Leaves at least two blanks before the help: 22 characters stay on its line, while 23 get
        // a line of their own and the help starts on the next.
        if (line.size() + 1 >= kHelpColumn) {
            text += line + "\n";
            line.clear();
        }
        line.resize(kHelpColumn, ' ');
        text += line + Wrapped(option.help, kHelpColumn, kHelpColumn) + "\n";
    }
    if (!fFooter.empty())
        text += "\n" + Wrapped(fFooter, 0, 0) + "\n";
    return text;
}

// Expects at least the program's name in argv. A problem wins over --help, and --help over
// --version.
std::optional<int> ReadCommandLine(OptionParser& parser, int argc, char** argv)
{
    const char* program = parser.Program().c_str();
    if (!parser.Parse(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fprintf(stderr, "%s: %s (see --help)\n", program, parser.Error().c_str());
        return kExitRefused;
    }
    if (parser.WantsHelp()) {
        std::fputs(parser.HelpText().c_str(), stdout);
        return kExitDone;
    }
    if (parser.WantsVersion()) {
        std::printf("%s %s\n", program, ZENTREL_VERSION);
        return kExitDone;
    }
    return std::nullopt;
}

} // namespace tools
