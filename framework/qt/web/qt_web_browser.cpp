// The web browser control on Qt WebEngine. It lives in a library of its own so that only the
// program that shows web pages loads the browser engine.
#include <QCoreApplication>
#include <QUrl>
#include <QWebEngineView>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"
#include "framework/qt/qt_web.h"

namespace fwqt {

namespace {

class WebBrowser final : public ControlAdapter {
public:
    QWidget* Build(QtBackend::Impl&, Node& n, QWidget* parent) const override {
        auto* view = new QWebEngineView(parent);
        QObject::connect(view, &QWebEngineView::urlChanged, &n, [&n](const QUrl& url) {
            if (n.syncing || n.w == nullptr) return;
            fw::input::Navigated(*n.w, url.toString().toStdString());
        });
        return view;
    }

    void Apply(QtBackend::Impl&, Node& n, fw::Change what) const override {
        if (what != fw::Change::Navigate) return;
        auto* view = static_cast<QWebEngineView*>(n.widget);
        const QString address = QString::fromStdString(n.w->text);
        // An empty address shows an empty page, as a browser opened on nothing does.
        view->setUrl(address.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl(address));
    }

    void ReadBack(Node& n) const override {
        auto* view = static_cast<QWebEngineView*>(n.widget);
        if (n.w != nullptr && !view->url().isEmpty() && view->url() != QUrl(QStringLiteral("about:blank")))
            n.w->text = view->url().toString().toStdString();
    }
};

}  // namespace

void EnableWebBrowser() {
    // The browser engine shares its OpenGL contexts with the widgets; Qt wants to know before
    // the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static const WebBrowser adapter;
    SetWebBrowserAdapter(&adapter);
}

}  // namespace fwqt
