#pragma once
// GTK's own file chooser dialog as a test drives it while the toolkit's
// modal loop shows it: its size, its buttons, its folder and selection, and
// the X input focus that keys from the keyboard need. The functions are
// those of the GTK, GDK and X libraries the toolkit loaded (X11 only).
// Header only.
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class gtk_file_chooser {
public:
    explicit gtk_file_chooser(void* dialog) : dialog_(dialog) {}

    bool mapped() const { return fn<int (*)(void*)>("gtk_widget_get_mapped")(dialog_) != 0; }
    // The size the window has on screen.
    wxSize size() const
    {
        return wxSize(fn<int (*)(void*)>("gtk_widget_get_allocated_width")(dialog_),
                      fn<int (*)(void*)>("gtk_widget_get_allocated_height")(dialog_));
    }
    // The rectangle of the dialog's button for a response (accept -3, cancel
    // -6) in the dialog's coordinates; empty when there is none.
    wxRect button(int response) const
    {
        void* b = fn<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response")(dialog_, response);
        if (!b)
            return {};
        int x = 0, y = 0;
        fn<int (*)(void*, void*, int, int, int*, int*)>("gtk_widget_translate_coordinates")(b, dialog_, 0, 0, &x,
                                                                                             &y);
        struct allocation {
            int x, y, width, height;
        } a{};
        fn<void (*)(void*, allocation*)>("gtk_widget_get_allocation")(b, &a);
        return wxRect(x, y, a.width, a.height);
    }
    std::string folder() const
    {
        char* f = fn<char* (*)(void*)>("gtk_file_chooser_get_current_folder")(dialog_);
        std::string out = f ? f : "";
        fn<void (*)(void*)>("g_free")(f);
        return out;
    }
    void set_folder(const std::string& folder) const
    {
        fn<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder")(dialog_, folder.c_str());
    }
    std::vector<std::string> selected() const
    {
        struct slist {
            char* data;
            slist* next;
        };
        std::vector<std::string> out;
        slist* files = fn<slist* (*)(void*)>("gtk_file_chooser_get_filenames")(dialog_);
        for (slist* n = files; n; n = n->next) {
            out.push_back(n->data);
            fn<void (*)(void*)>("g_free")(n->data);
        }
        fn<void (*)(slist*)>("g_slist_free")(files);
        return out;
    }
    // True when the keyboard is in the file list.
    bool focus_in_file_list() const
    {
        void* focus = fn<void* (*)(void*)>("gtk_window_get_focus")(dialog_);
        return focus && fn<int (*)(void*, unsigned long)>("g_type_check_instance_is_a")(
                            focus, fn<unsigned long (*)()>("gtk_tree_view_get_type")()) != 0;
    }
    // The rows the file list shows (0 while the folder loads).
    int file_rows() const
    {
        if (!focus_in_file_list())
            return 0;
        void* model = fn<void* (*)(void*)>("gtk_tree_view_get_model")(fn<void* (*)(void*)>("gtk_window_get_focus")(dialog_));
        return model ? fn<int (*)(void*, void*)>("gtk_tree_model_iter_n_children")(model, nullptr) : 0;
    }
    // Gives the dialog's window the X input focus, as a window manager
    // would when it is shown (without one nobody does, and keys go to the
    // window under the pointer). When the window goes, the focus follows the
    // pointer again, as a display without a window manager starts.
    void take_input_focus() const
    {
        void* display = fn<void* (*)(void*)>("gdk_x11_display_get_xdisplay")(fn<void* (*)()>("gdk_display_get_default")());
        const unsigned long window =
            fn<unsigned long (*)(void*)>("gdk_x11_window_get_xid")(fn<void* (*)(void*)>("gtk_widget_get_window")(dialog_));
        constexpr int revert_to_pointer_root = 1;
        fn<int (*)(void*, unsigned long, int, unsigned long)>("XSetInputFocus")(display, window, revert_to_pointer_root, 0);
        fn<int (*)(void*)>("XFlush")(display);
    }
    // True once the file list has the keyboard and its window the input
    // focus: keys from the keyboard reach it.
    bool file_list_takes_keys() const
    {
        return focus_in_file_list() &&
               fn<int (*)(void*)>("gtk_widget_has_focus")(fn<void* (*)(void*)>("gtk_window_get_focus")(dialog_)) != 0;
    }
    void respond(int response) const { fn<void (*)(void*, int)>("gtk_dialog_response")(dialog_, response); }

    static constexpr int accept = -3;
    static constexpr int cancel = -6;

private:
    void* dialog_;

    template <class F>
    static F fn(const char* name)
    {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
};

// Drives every file dialog shown while it lives: `step` runs on the GUI
// thread inside the dialog's modal loop, every few milliseconds once the
// dialog is on screen, until it returns true (it then ended the dialog).
class file_dialog_driver : public wxModalDialogHook {
public:
    explicit file_dialog_driver(std::function<bool(gtk_file_chooser&)> step) : step_(std::move(step))
    {
        Register();
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (!dialog_)
                return;
            gtk_file_chooser chooser(dialog_->GetHandle());
            if (!chooser.mapped())
                return;
            if (step_(chooser)) {
                timer_.Stop();
                dialog_ = nullptr;
            }
        });
    }
    ~file_dialog_driver() override
    {
        timer_.Stop();
        Unregister();
    }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        dialog_ = dialog;
        timer_.Start(20);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        timer_.Stop();
        dialog_ = nullptr;
    }

private:
    std::function<bool(gtk_file_chooser&)> step_;
    wxDialog* dialog_ = nullptr;
    wxTimer timer_;
};

}
