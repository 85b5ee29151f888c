// Helpers shared by the backends: message-box types, file filters and default extensions.
#include "framework/backend.h"

namespace fw {

// The switch has no default case. A value outside the enum falls through to "?", so the result is
// never null.
const char* IconName(Icon icon) {
    switch (icon) {
    case Icon::None: return "none";
    case Icon::Stop: return "stop";
    case Icon::Question: return "question";
    case Icon::Exclamation: return "exclamation";
    case Icon::Information: return "information";
    }
    return "?";
}

const char* ButtonsName(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return "ok";
    case Buttons::OkCancel: return "ok/cancel";
    case Buttons::YesNo: return "yes/no";
    case Buttons::YesNoCancel: return "yes/no/cancel";
    }
    return "?";
}

const char* AnswerName(int answer) {
    switch (answer) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDABORT: return "abort";
    case IDRETRY: return "retry";
    case IDIGNORE: return "ignore";
    case IDYES: return "yes";
    case IDNO: return "no";
    }
    return "?";
}

// The order is part of the contract: DecodeMessageBox uses the default-button number as an index
// into this list.
std::vector<int> ButtonAnswers(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return {IDOK};
    case Buttons::OkCancel: return {IDOK, IDCANCEL};
    case Buttons::YesNo: return {IDYES, IDNO};
    case Buttons::YesNoCancel: return {IDYES, IDNO, IDCANCEL};
    }
    return {IDOK};
}

MessageBoxRequest DecodeMessageBox(unsigned type) {
    MessageBoxRequest r;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: r.buttons = Buttons::OkCancel; break;
    case MB_YESNO: r.buttons = Buttons::YesNo; break;
    case MB_YESNOCANCEL: r.buttons = Buttons::YesNoCancel; break;
    default: r.buttons = Buttons::Ok; break;
    }
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: r.icon = Icon::Stop; break;
    case MB_ICONQUESTION: r.icon = Icon::Question; break;
    case MB_ICONEXCLAMATION: r.icon = Icon::Exclamation; break;
    case MB_ICONINFORMATION: r.icon = Icon::Information; break;
    default: r.icon = Icon::None; break;
    }
    const std::vector<int> answers = ButtonAnswers(r.buttons);
    // The default-button bits start at bit 8, so the shift gives a zero-based position: MB_YESNO |
    // MB_DEFBUTTON2 holds 0x100 there, giving index 1, which is IDNO.
    const std::size_t index = (type & MB_DEFMASK) >> 8;
    r.defaultButton = index < answers.size() ? answers[index] : answers[0];
    return r;
}

std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With <= rather than <, a filter that ends in a bar still yields its last, empty part.
    // "Text|*.txt||" splits into "Text", "*.txt", "" and "", and the pair loop then stops at the
    // third part.
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<FileFilter> out;
    // Parts are taken two at a time, and a description left without patterns at the end is
    // dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;  // "||" ends the list
        out.push_back(FileFilter{parts[i], parts[i + 1]});
    }
    return out;
}

std::string ApplyDefaultExtension(const std::string& path, const std::string& ext) {
    std::string e = ext;
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    if (e.empty()) return path;
    // Only the part after the last slash is searched for a dot, so "/a.b/file" with "txt" becomes
    // "/a.b/file.txt". A path ending in a slash has no name and comes back unchanged, as does
    // ".profile", whose leading dot counts as an extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + e;
}

// Names come out in table order, whatever the bit values. Bits without a row are left out, and if
// nothing matches the result is "none".
std::string DescribeFileFlags(uint32_t flags) {
    static const struct {
        uint32_t flag;
        const char* name;
    } names[] = {{OFN_OVERWRITEPROMPT, "overwriteprompt"}, {OFN_HIDEREADONLY, "hidereadonly"},
                 {OFN_NOCHANGEDIR, "nochangedir"},         {OFN_PATHMUSTEXIST, "pathmustexist"},
                 {OFN_FILEMUSTEXIST, "filemustexist"},     {OFN_NOTESTFILECREATE, "notestfilecreate"}};
    std::string out;
    for (const auto& n : names) {
        if ((flags & n.flag) == 0) continue;
        if (!out.empty()) out += '|';
        out += n.name;
    }
    return out.empty() ? "none" : out;
}

}  // namespace fw
