#pragma once
// The dialogs the install engine asks for beyond its message boxes; the installer's program
// supplies them. Without any, each such question counts as cancelled.
class IInstallDialogs {
public:
    virtual ~IInstallDialogs() = default;
    // "Formatter Type Select" shown modally: 0 SXGA, 1 Korrin, 2 SXGA+; -1 cancelled.
    virtual int SelectFormatterType() = 0;
};

void SetInstallDialogs(IInstallDialogs* dialogs);  // nullptr: none
IInstallDialogs* InstallDialogs();
