#include "platform/Form.h"

#include "platform/Attempt.h"

#include <QEvent>
#include <QTimer>

namespace orvinta {

// The close box unloads the window instead of only hiding it.
class Form::CloseBox : public QObject {
public:
    CloseBox(Form& form, QObject* parent) : QObject(parent), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
        event->ignore();
        form_.Unload();
        return true;
    }

private:
    Form& form_;
};

Form::~Form()
{
    delete window_.data();
}

void Form::Load()
{
    if (IsLoaded()) return;
    std::unique_ptr<QWidget> window = Design();
    window->installEventFilter(new CloseBox(*this, window.get()));
    window_ = window.release();
    loadedForms_.Loaded();
    Attempt([this] { Form_Load(); });
}

void Form::Show()
{
    QWidget& window = Window();
    window.show();
    window.raise();
    window.activateWindow();
}

void Form::Unload()
{
    if (!IsLoaded()) return;
    QWidget* window = window_.data();
    window_ = nullptr;
    window->hide();
    // A timer ticks only while its window is loaded, not until the deferred delete.
    for (QTimer* timer : window->findChildren<QTimer*>()) timer->stop();
    // The window may be unloaded from one of its own handlers: delete it once that returns.
    window->deleteLater();
    loadedForms_.Unloaded();
}

QWidget& Form::Window()
{
    Load();
    return *window_;
}

}  // namespace orvinta
