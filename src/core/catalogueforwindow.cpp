#include "core/catalogueforwindow.h"

#include "core/cataloguestores.h"
#include "core/modelstore.h"
#include "core/partstore.h"

#include <optional>
#include <utility>

namespace {

// `then` reads the list again itself (get_parts(false) and the like, on
// the GUI thread): a reset of the catalogue between a load and its outcome
// dropped the list again, and then it is loaded once more first.
template <class T>
void with_list(wxWindow* owner, std::function<std::optional<T>()> at_hand, std::function<T()> load,
               std::function<void(T&)> then, catalogue_failure failed, platform::off_thread_options options)
{
    if (std::optional<T> list = at_hand()) {
        then(*list);
        return;
    }
    const unsigned resets = catalogue_reset_count();
    // The owner is read only while it lives (the outcome comes only then).
    platform::run_off_gui_thread<T>(
        owner, load,
        [owner, resets, at_hand, load, then, failed, options](T& loaded) {
            if (resets != catalogue_reset_count()) {
                // What was loaded before the reset is not the list: the one
                // read again since is, else it is loaded once more.
                if (std::optional<T> now = at_hand())
                    then(*now);
                else
                    with_list<T>(owner, at_hand, load, then, failed, options);
                return;
            }
            then(loaded);
        },
        failed, options);
}

}

void with_parts(wxWindow* owner, std::function<void(std::vector<part>&)> then, catalogue_failure failed,
                platform::off_thread_options options)
{
    with_list<std::vector<part>>(
        owner, parts_at_hand, [] { return *get_parts(false); }, std::move(then), std::move(failed), options);
}

void with_models(wxWindow* owner, std::function<void(std::vector<model>&)> then, catalogue_failure failed,
                 platform::off_thread_options options)
{
    with_list<std::vector<model>>(
        owner, models_at_hand, [] { return get_models(); }, std::move(then), std::move(failed), options);
}

void with_condition_lists(wxWindow* owner, std::function<void(condition_lists&)> then, catalogue_failure failed,
                          platform::off_thread_options options)
{
    with_list<condition_lists>(
        owner, condition_lists_at_hand, [] { return get_condition_lists(); }, std::move(then), std::move(failed),
        options);
}

void with_tag_list(wxWindow* owner, const std::string& name, std::function<void(std::vector<tag>&)> then,
                   catalogue_failure failed, platform::off_thread_options options)
{
    with_list<std::vector<tag>>(
        owner, [name] { return list_named_at_hand(name); }, [name] { return get_list_named(name); }, std::move(then),
        std::move(failed), options);
}
