#pragma once

#include "platform/LoadedForms.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace orvinta {

// One window of the utility. It exists once; while loaded it owns a Qt window
// built in its design state. Unloading drops that window with all its controls,
// and the next load builds it anew and runs the load handler again.
class Form {
public:
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    virtual const char* Name() const = 0;

    bool IsLoaded() const { return window_ != nullptr; }
    // Builds the window and runs its load handler; nothing when loaded already.
    void Load();
    // Loads when needed, then shows and raises the window.
    void Show();
    void Unload();
    // The window, loading it first: touching a control of an unloaded window loads it.
    QWidget& Window();
    // The client area: below the menu bar where the window has one.
    virtual QWidget& ClientArea() { return Window(); }

protected:
    explicit Form(LoadedForms& loadedForms) : loadedForms_(loadedForms) {}

    virtual std::unique_ptr<QWidget> Design() = 0;
    virtual void Form_Load() {}

private:
    class CloseBox;

    LoadedForms& loadedForms_;
    QPointer<QWidget> window_;
};

// A form whose window is of type W, reached through Controls().
template <class W>
class FormOf : public Form {
public:
    W& Controls() { return static_cast<W&>(Window()); }

protected:
    using Form::Form;
};

}  // namespace orvinta
