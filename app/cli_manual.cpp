/*
 * Builds the whole roff page as one string by joining fixed text with entries generated from
 * tables. The command entries come from the table behind commands(), which the command-line parser
 * uses too, and the option entries from everyOption(), so new rows in either reach the page
 * without an edit here. Table text goes through the escaping helper before it is joined to roff
 * requests, while the fixed head and tail are already roff and are copied as they are. The pieces
 * rely on each one ending with a newline, because a request counts only at the start of a line.
 */
#include "cli_manual.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "cli_options.h"
#include "cli_reference.h"

namespace mien::cli {

namespace {

// Text for roff: backslashes printed as such, an option's hyphens as minus signs (so that the
// page can be searched and copied), and no line taken for a request.
std::string roff(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Looks back at the input, not at the escaped output, so both hyphens of "--onto" count as
        // leading (the second follows a hyphen), as does the one in "[-j N]". The hyphen inside
        // "region-grow" follows a letter and stays an ordinary one.
        const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '[' || text[i - 1] == '(' ||
                               text[i - 1] == '-' || text[i - 1] == '|';
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && wordStart)
            out += "\\-";
        else
            out += c;
    }
    // A leading dot or apostrophe would make roff read the line as a request and drop it from the
    // page; the zero-width \& in front prevents that and prints nothing.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// Splits at newlines and drops them. A final newline adds no empty last line, and empty text gives
// an empty list.
std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> result;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// A command's details as --help prints them: running text, then indented "  --name  text"
// entries whose continuation lines are indented further.
std::string details(std::string_view text) {
    std::string out, paragraph;
    // Writes the collected text as a single output line and empties the buffer. With nothing
    // collected it writes nothing, so an entry that opens the text leaves no blank line before it.
    const auto flush = [&] {
        if (!paragraph.empty()) out += roff(paragraph) + "\n";
        paragraph.clear();
    };
    bool inList = false;
    for (const std::string& line : lines(text)) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        if (indent == 0) {
            paragraph += (paragraph.empty() ? "" : " ") + line;
            continue;
        }
        // Exactly two spaces of indent start a new entry. Text collected so far belongs to what
        // came before, so it is flushed before the new tag is written.
        if (indent == 2) {
            flush();
            if (!inList) out += ".RS\n";
            inList = true;
            // The first run of two spaces ends the tag: in "  --onto FRAME   draw over FRAME" it
            // is found at 14, so the tag is the 12 characters "--onto FRAME", whose single space
            // does not split it. Without such a run the whole rest of the line is the tag.
            const std::size_t gap = line.find("  ", indent);
            out += ".TP\n.B " + roff(line.substr(indent, gap - indent)) + "\n";
            if (gap != std::string::npos) paragraph = line.substr(line.find_first_not_of(' ', gap));
            continue;
        }
        paragraph += " " + line.substr(indent);
    }
    flush();
    if (inList) out += ".RE\n";
    return out;
}

// Gives each command a tagged paragraph in table order: usage, summary, details and example. The
// .IP requests start new paragraphs at the same indent, so these parts stay under the command's
// tag.
std::string commandEntries() {
    std::string out;
    for (const CommandInfo& command : commands()) {
        const std::string name = "\\fB" + roff(command.name) + "\\fR ";
        out += ".TP\n" + name + "\\fI" + roff(command.operands) + "\\fR\n";
        // Batch commands get a second usage line for the form with many inputs; the .br requests
        // keep the two forms from being filled into one line.
        if (command.batch) out += ".br\n" + name + "\\fI" + roff("IN... -o DIR [-j N] [--shard K/N]") + "\\fR\n.br\n";
        out += roff(command.summary) + ".\n.IP\n" + details(command.details);
        out += ".IP\nExample:\n.B " + roff(command.example) + "\n";
    }
    return out;
}

// Builds one tag an option from the parts that are not empty: name "-o", long name "--output" and
// value "DIR" give "-o, --output DIR", names in bold and the value in italics.
std::string optionEntries() {
    std::string out;
    for (const OptionReference& option : everyOption()) {
        std::string term = "\\fB" + roff(option.name) + "\\fR";
        if (!option.longName.empty()) term += ", \\fB" + roff(option.longName) + "\\fR";
        if (!option.value.empty()) term += " \\fI" + roff(option.value) + "\\fR";
        out += ".TP\n" + term + "\n" + roff(option.description) + "\n";
    }
    return out;
}

// Ends with the COMMANDS heading, so the generated entries must follow it directly. Hyphens and
// backslashes are escaped by hand here.
constexpr std::string_view kHead =
    ".TH MIEN\\-CLI 1 \"\" \"mien @VERSION@\" \"User Commands\"\n"
    ".SH NAME\n"
    "mien\\-cli \\- run mien's picture commands on files\n"
    ".SH SYNOPSIS\n"
    ".B mien\\-cli\n"
    ".I COMMAND\n"
    "[\\fIOPTION\\fR]... \\fIARGUMENT\\fR...\n"
    ".br\n"
    ".B mien\\-cli\n"
    ".I COMMAND IN\\fR... \\fB\\-o\\fR \\fIDIR\\fR [\\fB\\-j\\fR \\fIN\\fR] [\\fB\\-\\-shard\\fR \\fIK/N\\fR]\n"
    ".br\n"
    ".B mien\\-cli\n"
    "[\\fICOMMAND\\fR] \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
    ".SH DESCRIPTION\n"
    "\\fBmien\\-cli\\fR runs the picture commands of the main window of \\fBmien\\fR(1) on files, for\n"
    "scripts and batches; its results are byte for byte those of the windows.\n"
    "Inputs may be BMP, icon and metafile pictures, or PNG, JPEG, TIFF, WebP and GIF photos,\n"
    "decoded as Photo > Import photo... decodes them.\n"
    "A picture result is a BMP file, whatever the output's extension, unless \\fB\\-\\-format png\\fR.\n"
    ".PP\n"
    "The batch commands take several inputs and \\fB\\-o\\fR \\fIDIR\\fR and write each result to\n"
    "\\fIDIR\\fR under its input's base name.\n"
    "A failing input is reported with its name and the others are still processed; on a terminal a\n"
    "progress bar runs on standard error.\n"
    "Each result is written under a temporary name and renamed into place when complete, so an\n"
    "interrupted run never leaves half a file.\n"
    "An output named \\fB\\-\\fR goes to standard output.\n"
    ".SH COMMANDS\n";

constexpr std::string_view kTail =
    ".SH EXIT STATUS\n"
    ".TP\n.B 0\nevery input was done (for \\fBdetect\\fR: every photo was read, a face found or not)\n"
    ".TP\n.B 1\nsome input failed; the others were done\n"
    ".TP\n.B 2\nthe command line is wrong; nothing was written\n"
    ".SH ENVIRONMENT\n"
    ".TP\n.B MIEN_DRIVE_D\n"
    "The data root: the region\\-grow template and the component pictures live under it.\n"
    "Unset or empty: \\fI~/.local/share/mien/D\\fR.\n"
    "(The folder chosen in the windows' Preferences is not read by \\fBmien\\-cli\\fR.)\n"
    ".TP\n.B MIEN_LANG\n"
    "The language of the windows of \\fBmien\\fR(1); \\fBmien\\-cli\\fR always writes English.\n"
    ".SH FILES\n"
    ".TP\n.I $MIEN_DRIVE_D/zelqora/1.bmp\n"
    "the region\\-grow template (8\\-bit, 240 x 320), installed when missing\n"
    ".TP\n.I $MIEN_DRIVE_D/eyebrow100/\n"
    "the component pictures that the browsers of \\fBmien\\fR(1) show\n"
    ".TP\n.I /usr/share/opencv4/haarcascades/\n"
    "the cascades that \\fBdetect\\fR uses (Debian's \\fBopencv\\-data\\fR); without them\n"
    "\\fBdetect\\fR fails with the name of the missing file\n"
    ".TP\n.I /usr/lib/x86_64-linux-gnu/mien/\n"
    "the modules loaded when first needed: the face detector and the photo readers and writers\n"
    ".SH EXAMPLES\n"
    "Grey versions of a folder of portraits, on every core:\n"
    ".PP\n.RS\n.B mien\\-cli gray portraits/*.bmp \\-o gray\n.RE\n"
    ".PP\n"
    "From a portrait to the region\\-grow result, as the main window does it with Open, the\n"
    "threshold slider at 100 and a click at (120, 160) on the binarization pane:\n"
    ".PP\n.RS\n.nf\n"
    ".B mien\\-cli frame portrait.jpg frame.bmp\n"
    ".B mien\\-cli binarize frame.bmp mask.bmp \\-\\-threshold 100\n"
    ".B mien\\-cli region\\-grow mask.bmp region.bmp \\-\\-seed 120,160\n"
    ".fi\n.RE\n"
    ".PP\n"
    "One share of eight in a job array (Slurm):\n"
    ".PP\n.RS\n"
    ".B mien\\-cli gray photos/*.bmp \\-o gray \\-\\-shard \"$SLURM_ARRAY_TASK_ID/8\"\n"
    ".RE\n"
    ".PP\n"
    "A recipe saved in the main window, run on a folder of photos:\n"
    ".PP\n.RS\n"
    ".B mien\\-cli replay eyes.json \\-o results \\-\\-photo portraits/*.jpg\n"
    ".RE\n"
    ".SH SEE ALSO\n"
    "\\fBmien\\fR(1). \\fBmien\\-cli\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR prints the command's entry of\n"
    "COMMANDS above.\n";

}  // namespace

std::string manualPage() {
    std::string head(kHead);
    // Replaces the nine characters of the placeholder. It must stay in kHead: if find() returned
    // npos, replace() would throw std::out_of_range.
    head.replace(head.find("@VERSION@"), 9, MIEN_VERSION);
    return head + commandEntries() + ".SH OPTIONS\n" + optionEntries() + std::string(kTail);
}

}  // namespace mien::cli
