/*
 * Turns a command line into one call of a command's handler. Run scans the program's own options
 * up to the command's name, finds that name in kCommands and hands the remaining arguments to
 * RunCommand. That builds an option table from the command's flags, fills an Options, has
 * CheckOperands judge the combination and calls the handler with a Report. Both scans use getopt's
 * global state, so each resets it before it starts and they must run one after the other. Mistakes
 * on the way go through UsageError, whose status is passed up as the exit status.
 */
#include "cli/tagloom_cli.h"

#include <getopt.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/site_commands.h"
#include "tagloom_version.h"

namespace tagloom::cli {

namespace {

// What a subcommand takes as operands.
enum class Operands {
    Lists,     // anchor lists; none means standard input
    Files,     // one or more files
    OneToOne,  // one input, or any number with --in-place
};

// One row describes a command completely: how it is found, what its help says, which options are
// accepted and what runs. The views and the handler must outlive the program's run, which string
// literals and plain functions do.
struct Command {
    std::string_view Name;
    std::string_view Synopsis;  // after "tagloom NAME "
    std::string_view Summary;   // one line in the program's help
    std::string_view Help;      // what it does and its own options
    // Bits of the k...Option constants. They decide which options RunCommand offers to getopt and
    // which shared lines CommandHelp adds; an option whose bit is not set is refused as unknown.
    unsigned Flags;
    // Judged by CheckOperands before the handler runs, so a handler can count on at least one
    // input.
    Operands Takes;
    // Its return value becomes the exit status of the program.
    int (*Handler)(const Options&, Report&);
};

// For commands without an output option. They describe --verbose in their own help if it means
// something special there.
constexpr std::string_view kHelpHelp = "  -h, --help          show this help and exit\n";
constexpr std::string_view kCommonHelp =
    "  -o, --output=FILE   write the result to FILE instead of standard output\n"
    "      --verbose       tell on standard error what the window shows in a message box\n"
    "  -h, --help          show this help and exit\n";

constexpr std::string_view kInPlaceHelp =
    "  -i, --in-place      replace every input file by its result; a file is replaced\n"
    "                      only once its new content is written whole\n";

// The program's help lists the commands in this order. A new command needs only a row here and its
// handler; a new option also needs a flag, an offer and a case in RunCommand, and a key in
// LongOnly if it has no short letter.
constexpr std::array kCommands = {
    Command{"anchors", "[OPTION]... FILE...",
            "the named anchors of HTML files as anchor exchange text",
            "Writes an anchor for every named anchor element of the files, as \"< A&nchors\"\n"
            "does: its target is the file's name, \"#\" and the anchor's name, its text the\n"
            "element's content without inner tags. The anchors of all files follow one\n"
            "another.\n"
            "\n"
            "      --as=NAME       the file name or URL put before \"#\" in place of the\n"
            "                      file's own, as \" Extract >\" asks for; standard input\n"
            "                      has none unless given\n",
            kAsOption, Operands::Files, RunAnchors},
    Command{"headings", "[OPTION]... FILE...", "the headings of HTML files as anchor exchange text",
            "Writes an anchor for every heading up to a level, as \"< &Headings\" does: its\n"
            "text is the heading's, its target the file's name, \"#\" and the text with\n"
            "blanks made \"_\". The anchors of all files follow one another.\n"
            "\n"
            "      --levels=N      the highest heading level, one digit (default 1)\n"
            "      --as=NAME       the name (or URL) put before \"#\" in place of the\n"
            "                      file's own; standard input has none unless given\n",
            kLevelsOption | kAsOption, Operands::Files, RunHeadings},
    Command{"sort", "[OPTION]... [LIST.ANC]...", "anchor lists sorted, duplicates dropped",
            "Reads the anchor lists (standard input when none is named) into one list,\n"
            "sorts it by text, then target, and drops repeated anchors, as \"S&ort\" does,\n"
            "and writes it as anchor exchange text.\n",
            0, Operands::Lists, RunSort},
    Command{"page", "[OPTION]... [LIST.ANC]...", "anchor lists as an HTML list page",
            "Reads the anchor lists (standard input when none is named) and writes them as\n"
            "one HTML list of links, as \"To HT&ML >\" does.\n",
            0, Operands::Lists, RunPage},
    Command{"autoanchor", "[OPTION]... --anchors=LIST.ANC IN...",
            "named anchors where the texts of anchors occur",
            "Copies the HTML document IN with a named anchor wherever the text of an\n"
            "anchor of the list occurs in running text, as \"Auto&anchor }\" does; an anchor\n"
            "found more than once gets a chain of links through its occurrences. Their\n"
            "names carry the output file's date and time (the clock's on standard output),\n"
            "or SOURCE_DATE_EPOCH when it is set, so that a build gives the same bytes.\n"
            "\n"
            "      --anchors=LIST.ANC  the anchor list (needed)\n"
            "      --link-text=TEXT    the text of the chain links (default \"*\")\n",
            kAnchorsOption | kLinkTextOption | kInPlaceOption, Operands::OneToOne, RunAutoAnchor},
    Command{"anchor-headings", "[OPTION]... IN...", "named anchors at the headings",
            "Copies the HTML document IN with a named anchor at every heading, as\n"
            "\"Anchor h&eadings\" does. A heading whose text is an anchor's of the list\n"
            "takes that anchor; any other heading adds an anchor to the list whose target\n"
            "is the output file's name, \"#\" and the heading's text with blanks made \"_\".\n"
            "With --in-place the list grows from file to file. Names of repeated headings\n"
            "carry a date and time as with autoanchor.\n"
            "\n"
            "      --anchors=LIST.ANC  the anchor list to start from (default none)\n"
            "      --link-text=TEXT    the text of the chain links (default \"*\")\n"
            "      --save-anchors=LIST.ANC  write the whole list, its new anchors\n"
            "                          included, to LIST.ANC at the end\n"
            "      --as=NAME           the output's file name in the new targets, in place\n"
            "                          of the name of -o or of the file replaced\n",
            kAnchorsOption | kLinkTextOption | kSaveAnchorsOption | kAsOption | kInPlaceOption,
            Operands::OneToOne, RunAnchorHeadings},
    Command{"autolink", "[OPTION]... --anchors=LIST.ANC IN...",
            "links wherever the texts of anchors are read",
            "Copies the HTML document IN with a link to an anchor's target after every\n"
            "place where its text has just been read, as \"Auto&link }\" does. Inside a\n"
            "named anchor the anchor whose target is the output file's name, \"#\" and\n"
            "that name in capitals is not linked.\n"
            "\n"
            "      --anchors=LIST.ANC  the anchor list (needed)\n"
            "      --link-text=TEXT    the text of the links (default none)\n"
            "      --as=NAME           the output's file name, in place of the name of -o\n"
            "                          or of the file replaced\n",
            kAnchorsOption | kLinkTextOption | kAsOption | kInPlaceOption, Operands::OneToOne,
            RunAutoLink},
    Command{"indented", "[OPTION]... IN...", "an indented outline as headings and lists",
            "Converts the plain-text outline IN, indented by tabs and spaces, into HTML, as\n"
            "\"&Indented >\" does: the shallowest levels become headings, the deeper ones\n"
            "nested lists.\n"
            "\n"
            "      --head-levels=N  how many levels are headings (default 0)\n",
            kHeadLevelsOption | kInPlaceOption, Operands::OneToOne, RunIndented},
    Command{"index", "[OPTION]... IN...", "an index file as headings, lists and links",
            "Converts the index file IN into HTML, as \"I&ndex >\" does: an entry ending in\n"
            "the URL tag and a URL becomes a link to that URL.\n"
            "\n"
            "      --url-tag=C      the character before an entry's URL (default a space;\n"
            "                       empty: no entry has a URL)\n"
            "      --head-levels=N  how many levels are headings (default 0)\n",
            kUrlTagOption | kHeadLevelsOption | kInPlaceOption, Operands::OneToOne, RunIndex},
    Command{"thesaurus", "[OPTION]... IN...", "thesaurus lines as a linked HTML page",
            "Converts the file of thesaurus lines IN, sorted by term, into HTML, as\n"
            "\"&Thesaurus >\" does: a heading with an anchor for every term, a subheading\n"
            "for every relation, and links between the terms of USE, UF, BT, NT and RT.\n",
            kInPlaceOption, Operands::OneToOne, RunThesaurus},
    Command{"preview", "[--browser=PROGRAM] FILE...",
            "HTML files in a browser that reloads them whenever they change",
            "Opens each FILE in a tab of a Chromium-family browser and reloads the tab\n"
            "whenever the file, or a stylesheet, script or image it links in its own\n"
            "folder tree, has changed on disk, keeping the scroll position. Every way an\n"
            "editor saves is seen. No server runs and nothing is added to the page: the\n"
            "browser shows the file's own bytes, driven over a pipe with a private profile\n"
            "that goes with it. Ends, with status 0, when the browser is closed or on\n"
            "Ctrl+C.\n"
            "\n"
            "      --browser=PROGRAM  the browser's program file or name on PATH (default:\n"
            "                         the first of chromium, chromium-browser,\n"
            "                         google-chrome, brave-browser, microsoft-edge, vivaldi)\n"
            "      --verbose          tell each reload and what changed on standard error\n",
            kBrowserOption | kNoOutputOption, Operands::Files, RunPreview},
    Command{"check", "[OPTION]... PATH...", "every local link and fragment of a site resolved",
            "Reads every HTML page named, and every *.html and *.htm file (in any letter\n"
            "case) in the folders named and below them, as a browser reads HTML, and\n"
            "resolves each link of a, area and link (href) and of img, script, iframe,\n"
            "frame, embed, source, audio, video and input (src) as a browser resolves it:\n"
            "against the page's folder (or its base element), a path that starts with \"/\"\n"
            "under the root folder. Links with a scheme other than file: or with a host\n"
            "are not checked. Each broken link is told on standard output as\n"
            "  FILE:LINE:COLUMN: missing-file: LINK\n"
            "  FILE:LINE:COLUMN: missing-fragment: LINK (did you mean \"#x\"?)\n"
            "at the \"<\" of its start tag (a tab moves the column to the next of 1, 9,\n"
            "17, ...). A fragment resolves to an element with that id or an a element with\n"
            "that name, as written or percent-decoded; an empty one and \"top\" always do.\n"
            "A summary goes to standard error. Exit status: 0 when every link resolves,\n"
            "3 when one is broken, 2 when a page cannot be read, 1 for a usage error.\n"
            "\n"
            "      --root=DIR      the folder of links that start with \"/\" (default: the\n"
            "                      current folder)\n"
            "      --format=FORMAT text (default), or json: one object per line with the\n"
            "                      keys file, line, column, link, reason and suggestion\n"
            "  -j, --jobs=N        read N pages at once (default: one for each core)\n",
            kFormatOption | kRootOption | kJobsOption, Operands::Files, RunCheck},
    Command{"targets", "[OPTION]... FILE...",
            "every fragment target of HTML files as anchor exchange text",
            "Writes an anchor for every fragment target of the pages in document order:\n"
            "each id, and each name of an a element. Its target is the file's name, \"#\"\n"
            "and the id or name, its text the element's text with every run of blanks made\n"
            "one space, at most 255 bytes. The anchors of all files follow one another.\n"
            "\n"
            "      --as=NAME       the file name or URL put before \"#\" in place of the\n"
            "                      file's own\n",
            kAsOption, Operands::Files, RunTargets},
};

// Only the exact name matches; commands cannot be shortened or written in other letter case. The
// pointer leads into the constant table, so it stays valid, and null means there is no such
// command.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.Name == name) {
            return &command;
        }
    }
    return nullptr;
}

// Writes the whole text, since one write may take only a part of it, as pipes often do. What was
// taken is cut from the front and the rest is tried again. Returns an exit status, so that help
// that could not be shown does not count as success.
int WriteStdout(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        // A signal came before anything was written; the same bytes are simply tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes is treated as a failure as well, because trying again could loop
        // forever.
        if (n <= 0) {
            WriteErrorLine("cannot write the help to standard output");
            return kExitFile;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return kExitOk;
}

int ProgramHelp() {
    std::string text =
        "Usage: tagloom [OPTION]... COMMAND [OPTION]... [FILE]...\n"
        "Runs the conversions of the tagloom workbench on files, for scripts and make files.\n"
        "\n"
        "Commands:\n";
    for (const Command& command : kCommands) {
        std::string name(command.Name);
        // Pads the names to 18 characters so that the summaries line up. "sort" gets 14 blanks and
        // "anchor-headings", with 15 letters, gets 3. A name of 17 letters or more would move its
        // own summary to the right but still keep two blanks before it.
        name.resize(std::max<std::size_t>(name.size() + 2, 18), ' ');
        text += "  " + name + std::string(command.Summary) + "\n";
    }
    text +=
        "\n"
        "Options:\n"
        "      --verbose       tell on standard error what the window shows in a message box\n"
        "  -h, --help          show this help and exit\n"
        "      --version       show the version and exit\n"
        "\n"
        "A FILE of \"-\" is standard input. Results go to standard output unless -o FILE\n"
        "is given. Exit status: 0 on success, 1 for a usage error, 2 when a file cannot\n"
        "be read or written, 3 when check finds a broken link. \"tagloom COMMAND --help\"\n"
        "tells more of each command.\n";
    return WriteStdout(text);
}

// Puts the help together from the row: the usage line, the command's own text, then the lines that
// several commands share, chosen by its flags. What a flag offers beyond these shared lines must
// be described in the row's Help.
int CommandHelp(const Command& command) {
    std::string text = "Usage: tagloom " + std::string(command.Name) + " " +
                       std::string(command.Synopsis) + "\n" + std::string(command.Help) + "\n";
    if ((command.Flags & kInPlaceOption) != 0) {
        text += kInPlaceHelp;
    }
    text += (command.Flags & kNoOutputOption) != 0 ? kHelpHelp : kCommonHelp;
    return WriteStdout(text);
}

int Version() {
    return WriteStdout(std::string(kProgramName) + " " + kVersionText + "\n");
}

// Values of getopt for the options that have no short form.
enum LongOnly : int {
    // Starts above every value a single byte can have, so no key can be taken for a short option's
    // letter. RefusedOption relies on this bound as well.
    kVerboseKey = 256,
    kVersionKey,
    kAsKey,
    kLevelsKey,
    kAnchorsKey,
    kLinkTextKey,
    kSaveAnchorsKey,
    kHeadLevelsKey,
    kUrlTagKey,
    kBrowserKey,
    kFormatKey,
    kRootKey,
};

// The text of the option getopt refused, for the message.
std::string RefusedOption(char** argv) {
    // A value in this range is the letter of a short option. It is taken from optopt because in a
    // group such as "-xh" getopt may still be inside the argument, and optind would not yet point
    // past it.
    if (optopt != 0 && optopt < 256) {
        return "-" + std::string(1, static_cast<char>(optopt));
    }
    // For an unknown long option optopt is 0, and for one without a short form it is a key from
    // 256 up. Getopt has then already stepped past the argument, so the one before optind is the
    // option as the user typed it.
    return argv[optind - 1];
}

int OptionError(std::string_view command, int code, char** argv) {
    std::string option = RefusedOption(argv);
    // Getopt returns ':' for a missing argument only because both option strings ask for it with a
    // leading colon; otherwise this case would come back as '?' like an unknown option.
    if (code == ':') {
        return UsageError(command, "option '" + option + "' needs an argument");
    }
    return UsageError(command, "unknown option '" + option + "'");
}

// Checks the operands against what the command takes.
int CheckOperands(const Command& command, Options& options) {
    if (options.InPlace && options.Output) {
        return UsageError(command.Name, "--in-place and --output exclude each other");
    }
    // Must come before the test for no inputs: a command that takes lists reads standard input
    // when none is named, and the "-" added here also counts in the tests below.
    if (command.Takes == Operands::Lists && options.Inputs.empty()) {
        options.Inputs.emplace_back(kStandardStream);
    }
    if (options.Inputs.empty()) {
        return UsageError(command.Name, "no input file");
    }
    // Without --in-place there is a single output, which can hold the result of one document only.
    if (command.Takes == Operands::OneToOne && !options.InPlace && options.Inputs.size() > 1) {
        return UsageError(command.Name, "one input file only, unless --in-place is given");
    }
    // Counts every use of standard input, as operand or as anchor list, since the first reader
    // would leave nothing for the second. "autolink --anchors=- -" gives 2 and is refused, while
    // "autolink --anchors=- a.html" gives 1 and passes.
    std::size_t standard =
        std::count(options.Inputs.begin(), options.Inputs.end(), std::string(kStandardStream));
    // An option that was not given compares unequal here, so it needs no test of its own.
    if (options.Anchors == kStandardStream) {
        ++standard;
    }
    // The count includes the anchor list, so --in-place also refuses a list from standard input.
    if (options.InPlace && standard > 0) {
        return UsageError(command.Name, "--in-place replaces files, not standard input");
    }
    if (standard > 1) {
        return UsageError(command.Name, "standard input can be read only once");
    }
    // The document goes to standard output when -o is absent or "-", and the saved list would then
    // be mixed into it. With --in-place the documents go to their files, which leaves standard
    // output free for the list.
    if (options.SaveAnchors == kStandardStream &&
        (!options.Output || *options.Output == kStandardStream) && !options.InPlace) {
        return UsageError(command.Name, "standard output can take only one result");
    }
    return kExitOk;
}

// Here argv[0] is the command's name, which getopt skips as it would a program's name. The verbose
// argument carries over a --verbose given before the command.
int RunCommand(const Command& command, int argc, char** argv, bool verbose) {
    std::vector<option> table;
    // Adds an option when the command has its flag; flag 0 means it is added without asking. The
    // null pointer in the row makes getopt_long return the key itself instead of storing it
    // somewhere.
    auto offer = [&](unsigned flag, const char* name, int hasArg, int key) {
        if (flag == 0 || (command.Flags & flag) != 0) {
            table.push_back({name, hasArg, nullptr, key});
        }
    };
    offer(0, "help", no_argument, 'h');
    offer(0, "verbose", no_argument, kVerboseKey);
    if ((command.Flags & kNoOutputOption) == 0) {
        offer(0, "output", required_argument, 'o');
    }
    offer(kInPlaceOption, "in-place", no_argument, 'i');
    offer(kAsOption, "as", required_argument, kAsKey);
    offer(kLevelsOption, "levels", required_argument, kLevelsKey);
    offer(kAnchorsOption, "anchors", required_argument, kAnchorsKey);
    offer(kLinkTextOption, "link-text", required_argument, kLinkTextKey);
    offer(kSaveAnchorsOption, "save-anchors", required_argument, kSaveAnchorsKey);
    offer(kHeadLevelsOption, "head-levels", required_argument, kHeadLevelsKey);
    offer(kUrlTagOption, "url-tag", required_argument, kUrlTagKey);
    offer(kBrowserOption, "browser", required_argument, kBrowserKey);
    offer(kFormatOption, "format", required_argument, kFormatKey);
    offer(kRootOption, "root", required_argument, kRootKey);
    offer(kJobsOption, "jobs", required_argument, 'j');
    // Getopt_long finds the end of the table by this row of zeros, so it must stay last.
    table.push_back({nullptr, 0, nullptr, 0});
    // The leading colon makes getopt return ':' for a missing argument, and "o:" says that -o
    // takes one. These letters must agree with the table above: an option with a short form has to
    // be allowed in both places.
    std::string shortOptions = (command.Flags & kNoOutputOption) != 0 ? ":h" : ":ho:";
    if ((command.Flags & kInPlaceOption) != 0) {
        shortOptions += 'i';
    }
    if ((command.Flags & kJobsOption) != 0) {
        shortOptions += "j:";
    }

    Options options;
    options.Command = command.Name;
    options.Verbose = verbose;
    // Setting 0 rather than 1 makes glibc set up its hidden state again. That is needed because
    // Run has just scanned another array with "+", and this scan must allow options after the
    // operands.
    optind = 0;  // start a new scan
    // Keeps getopt from printing messages of its own; OptionError words them instead.
    opterr = 0;
    int code;
    while ((code = getopt_long(argc, argv, shortOptions.c_str(), table.data(), nullptr)) != -1) {
        switch (code) {
            case 'h':
                // Returns before the operands are checked, so "autolink --help" works without a
                // list or a file. A wrong option that stands before --help is still told first.
                return CommandHelp(command);
            case kVerboseKey:
                options.Verbose = true;
                break;
            case 'o':
                // An option given twice keeps its last value, here and in the cases below. The
                // values are stored as text; whether they make sense is for the handler to judge,
                // as RunCheck does with the format.
                options.Output = optarg;
                break;
            case 'i':
                options.InPlace = true;
                break;
            case kAsKey:
                options.As = optarg;
                break;
            case kLevelsKey:
                options.Levels = optarg;
                break;
            case kAnchorsKey:
                options.Anchors = optarg;
                break;
            case kLinkTextKey:
                options.LinkText = optarg;
                break;
            case kSaveAnchorsKey:
                options.SaveAnchors = optarg;
                break;
            case kHeadLevelsKey:
                options.HeadLevels = optarg;
                break;
            case kUrlTagKey:
                options.UrlTag = optarg;
                break;
            case kBrowserKey:
                options.Browser = optarg;
                break;
            case kFormatKey:
                options.Format = optarg;
                break;
            case kRootKey:
                options.Root = optarg;
                break;
            case 'j':
                options.Jobs = optarg;
                break;
            default:
                return OptionError(command.Name, code, argv);
        }
    }
    // By now getopt has moved the operands behind the options, so everything from optind on is an
    // input. In "sort a.anc -o b.anc c.anc" that leaves a.anc and c.anc.
    options.Inputs.assign(argv + optind, argv + argc);
    if (int status = CheckOperands(command, options); status != kExitOk) {
        return status;
    }
    // Made only now, when the whole command line is read, so --verbose counts wherever it stood.
    Report report(options.Verbose);
    return command.Handler(options, report);
}

}  // namespace

// Tells the mistake and points to the help that fits: "tagloom sort --help" for a command,
// "tagloom --help" when the command is empty, as it is before one is known. Returns the status for
// a usage error, so callers can tell and return in one statement.
int UsageError(std::string_view command, std::string_view text) {
    WriteErrorLine(text);
    std::string help(kProgramName);
    if (!command.empty()) {
        help += " ";
        help += command;
    }
    WriteStderr("Try '" + help + " --help' for more information.\n");
    return kExitUsage;
}

int Run(int argc, char** argv) {
    // getopt permutes what it scans, so it works on a copy.
    std::vector<char*> args(argv, argv + argc);
    // Keeps the array closed by a null pointer as main's argv is. The part passed on to RunCommand
    // ends with the same one.
    args.push_back(nullptr);
    // Only the options of the program itself. An option such as -o before the command's name is
    // refused, since it belongs to the command and is scanned there.
    const option table[] = {
        {"help", no_argument, nullptr, 'h'},
        {"verbose", no_argument, nullptr, kVerboseKey},
        {"version", no_argument, nullptr, kVersionKey},
        {nullptr, 0, nullptr, 0},
    };
    bool verbose = false;
    optind = 0;
    opterr = 0;
    int code;
    // "+": the options of the program end at the command's name.
    while ((code = getopt_long(argc, args.data(), "+:h", table, nullptr)) != -1) {
        switch (code) {
            case 'h':
                // Help and version answer at once, so the first of them wins and anything after it
                // is not looked at.
                return ProgramHelp();
            case kVersionKey:
                return Version();
            case kVerboseKey:
                verbose = true;
                break;
            default:
                // No command is known yet, so the empty name makes the hint point to the program's
                // own help.
                return OptionError({}, code, args.data());
        }
    }
    // The scan stopped at the first argument that is no option, which is the command's name; when
    // there is none, optind has reached the end.
    if (optind >= argc) {
        return UsageError({}, "no command given");
    }
    const Command* command = FindCommand(args[optind]);
    if (command == nullptr) {
        return UsageError({}, "unknown command '" + std::string(args[optind]) + "'");
    }
    // Shifts the array so that the command's name comes first. For "tagloom --verbose sort a.anc"
    // argc is 4 and optind 2, so RunCommand gets the two arguments "sort" and "a.anc". The copy in
    // args lives until the handler returns.
    return RunCommand(*command, argc - optind, args.data() + optind, verbose);
}

}  // namespace tagloom::cli
