#pragma once
// The web browser control's adapter (library lumora_framework_qt_web, on Qt WebEngine). A
// program that shows web pages calls this before it builds its QtBackend; in other programs a
// web browser control is an empty area.
namespace fwqt {

void EnableWebBrowser();

}  // namespace fwqt
