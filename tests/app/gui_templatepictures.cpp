// The picture files the parts page writes, moves or removes after its
// editors and entries (a template's new picture, the pictures of a bulk
// edit's templates, a new template's placeholder, a deleted template's
// picture) are written off the GUI thread, in one step with the check and
// the save: a pictures folder that cannot be written is told in one message
// and leaves no edit half made; the GUI thread answers throughout.
#include "app/partsmenu.h"
#include "editors/editpartdlg.h"
#include "editors/partpicturesection.h"
#include "menusenv.h"
#include "platform/knownfolders.h"
#include "support/guiprobe.h"
#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

enum class column { normal, cannot_write };

const char* column_name(column c)
{
    switch (c) {
    case column::normal:
        return "the pictures folder as usual";
    case column::cannot_write:
        return "the pictures folder cannot be written";
    }
    return "";
}

// A folder that cannot be written while this lives: read-only, or for root
// (who writes in a read-only folder all the same) immutable. False when
// neither can be had here.
class unwritable_folder {
public:
    explicit unwritable_folder(const std::string& path) : path_(path)
    {
        if (::geteuid() != 0) {
            made_ = ::chmod(path.c_str(), 0555) == 0;
            return;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        made_ = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0)
            ::close(fd);
    }
    ~unwritable_folder()
    {
        if (::geteuid() != 0) {
            ::chmod(path_.c_str(), 0755);
            return;
        }
        const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    unwritable_folder(const unwritable_folder&) = delete;
    unwritable_folder& operator=(const unwritable_folder&) = delete;
    bool made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
};

// Message boxes kept as they come; the editor, as it opens, gets what the
// seller does in it, then OK (which waits for a picture still being made).
// With nothing to do, OK is its answer at once.
struct editor_answers : wxModalDialogHook {
    std::vector<std::string> boxes;
    std::function<void(editpartdlg&)> type;
    editor_answers() { Register(); }
    ~editor_answers() override { Unregister(); }
    int Enter(wxDialog* d) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(d)) {
            boxes.push_back(box->GetMessage().utf8_string());
            return wxID_OK;
        }
        if (auto* editor = dynamic_cast<editpartdlg*>(d)) {
            // Nothing to do in it: OK at once, the template as it opened.
            if (!type)
                return wxID_OK;
            wxTheApp->CallAfter([this, editor] {
                type(*editor);
                editor->EndModal(wxID_OK);
                // A check refused OK (the boxes say which): the test goes on.
                if (editor->IsModal() && !editor->picture->making_picture())
                    editor->EndModal(wxID_CANCEL);
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

std::string picture_of(const part& p)
{
    return p.image_file().utf8_string();
}

void write_picture(const std::string& path, unsigned char red)
{
    wxImage picture(80, 60);
    picture.SetRGB(wxRect(0, 0, 80, 60), red, 40, 40);
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP));
}

// The template of that title in the catalogue now.
std::optional<part> titled(menus_env& m, const std::string& title)
{
    std::vector<part> parts;
    const part* found = m.in_catalogue(title, parts);
    return found ? std::optional<part>(*found) : std::nullopt;
}

const wxString new_group = "Frame";

// A row: what the seller selects and picks; what the seller does in the
// editor (none: OK at once, or no editor opens); the change made as the seller asked; the catalogue as it was when
// the pictures folder cannot be written, and a piece of the one message.
struct picture_row {
    const char* name;
    std::vector<std::string> selected;
    const char* entry;
    std::function<void(editpartdlg&)> type;
    std::function<bool(menus_env&)> made;
    std::function<bool(menus_env&)> left_as_it_was;
    const char* told;
};

std::string photo;   // the picture the seller chooses in the editor

const std::vector<picture_row>& rows()
{
    static const std::vector<picture_row> all{
        {"the editor's OK with a new picture and a new title",
         {"Headlight (Copy)"},
         "&Edit...",
         [](editpartdlg& e) {
             e.picture->set_square_picture(wxString::FromUTF8(photo));
             e.title_box->SetValue("Fog Lamp");
         },
         [](menus_env& m) {
             const std::optional<part> lamp = titled(m, "Fog Lamp");
             wxImage saved;
             return lamp && saved.LoadFile(lamp->image_file(), wxBITMAP_TYPE_BMP) &&
                    saved.GetSize() == wxSize(64, 64) && saved.GetRed(10, 10) == 220;
         },
         [](menus_env& m) { return titled(m, "Headlight (Copy)") && !titled(m, "Fog Lamp"); },
         "could not be written"},
        {"the bulk editor's new group for two templates with pictures",
         {"Headlight (Copy)", "Tail Lamp"},
         "&Edit...",
         [](editpartdlg& e) { e.group_box->SetValue(new_group); },
         [](menus_env& m) {
             const std::optional<part> copy = titled(m, "Headlight (Copy)");
             const std::optional<part> lamp = titled(m, "Tail Lamp");
             return copy && lamp && copy->group == new_group && lamp->group == new_group &&
                    std::filesystem::is_regular_file(picture_of(*copy));
         },
         [](menus_env& m) {
             const std::optional<part> copy = titled(m, "Headlight (Copy)");
             const std::optional<part> lamp = titled(m, "Tail Lamp");
             return copy && lamp && copy->group != new_group && lamp->group != new_group;
         },
         "could not be moved"},
        // The new template as the editor opens it.
        {"\"&Add\": the new template's placeholder picture",
         {},
         "&Add",
         nullptr,
         [](menus_env& m) {
             const std::optional<part> added = titled(m, new_part_template().title.utf8_string());
             return added && std::filesystem::is_regular_file(picture_of(*added));
         },
         [](menus_env& m) { return !titled(m, new_part_template().title.utf8_string()); },
         "was not added"},
        {"\"&Delete\" of a template with its picture",
         {"Headlight (Copy)"},
         "&Delete",
         nullptr,
         [](menus_env& m) { return !titled(m, "Headlight (Copy)"); },
         // The template is deleted; its picture, left behind, is told.
         [](menus_env& m) { return !titled(m, "Headlight (Copy)"); },
         "could not be removed"},
    };
    return all;
}

}

TEST(TemplatePictures, WrittenOffTheGuiThreadAndAFailureToldInOneMessage)
{
    for (const picture_row& row : rows()) {
        for (column c : {column::normal, column::cannot_write}) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << column_name(c));
            menus_env m;
            photo = m.env.home.path() + "/photo.bmp";
            write_picture(photo, 220);
            // Two templates of the seller's, each with a picture of its own.
            part other;
            ASSERT_TRUE(m.headlight_copy_beside([](part& p) { p.title = "Tail Lamp"; }, other));
            ASSERT_TRUE(platform::create_folders(platform::images_folder()));
            write_picture(picture_of(other), 100);
            write_picture(picture_of(*titled(m, "Headlight (Copy)")), 150);
            m.frame->show_parts();
            ASSERT_TRUE(wait_until([&] { return m.listed("Tail Lamp"); }));
            m.list()->Select(-1, false);
            for (long r = 0; r < m.list()->GetItemCount(); ++r)
                for (const std::string& title : row.selected)
                    if (m.list()->GetItemText(r).utf8_string() == title)
                        m.list()->Select(r, true);

            std::unique_ptr<unwritable_folder> unwritable;
            if (c == column::cannot_write) {
                unwritable = std::make_unique<unwritable_folder>(platform::images_folder());
                if (!unwritable->made())
                    GTEST_SKIP() << "no folder can be made unwritable here";
            }
            editor_answers answers;
            answers.type = row.type;
            testing_support::gui_thread_probe probe;
            m.pick = row.entry;
            m.key(m.list(), WXK_MENU);
            ASSERT_TRUE(testing_support::wait_for_background_outcomes());
            pump_events();
            EXPECT_LT(probe.longest_gap(), testing_support::gui_thread_probe::answering_gap)
                << probe.longest_gap_account();
            if (c == column::cannot_write) {
                EXPECT_TRUE(row.left_as_it_was(m));
                EXPECT_EQ(answers.boxes.size(), 1u) << testing::PrintToString(answers.boxes);
                if (answers.boxes.size() != 1)
                    continue;
                EXPECT_NE(answers.boxes[0].find(row.told), std::string::npos) << answers.boxes[0];
                EXPECT_EQ(answers.boxes[0].find("a file of that name is there"), std::string::npos)
                    << answers.boxes[0];
                continue;
            }
            EXPECT_TRUE(wait_until([&] { return row.made(m); }));
            EXPECT_EQ(answers.boxes, std::vector<std::string>{});
        }
    }
}
