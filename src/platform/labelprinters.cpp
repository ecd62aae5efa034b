/*
 * Connects to the CUPS scheduler and prints labels on the destinations judged to be label
 * printers. connect_printing_system calls a factory set by set_printing_system_factory, else
 * connect_to_cups. connect_to_cups opens the connection and builds a cups_system, which reads the
 * destination list once and owns both the list and the connection until it is destroyed.
 * label_printers filters that list through choose_label_printers. print renders the label to PDF
 * and sends it as a job with one document. Every CUPS call goes through the function table cups()
 * returns.
 */
#include "platform/labelprinters.h"

#include "platform/cupslibrary.h"
#include "platform/guarded.h"
#include "platform/labelrender.h"
#include "platform/systemlibrary.h"


#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace label {

namespace {

const platform::cups_functions& cups()
{
    return platform::cups_library();
}

// Only ASCII A–Z is folded, independent of the locale; UTF-8 bytes pass through unchanged.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The paper name CUPS knows for the label's page: the layout's own, else
// a custom size in millimetres.
std::string media_name(const document& label)
{
    if (!label.media().empty())
        return label.media();
    return "Custom." + std::to_string(std::lround(label.width())) + "x" + std::to_string(std::lround(label.height())) +
           "mm";
}

class cups_system : public printing_system {
public:
    explicit cups_system(http_t* http) : http_(http)
    {
        // An error is remembered rather than thrown, so building the object never fails and
        // label_printers reports the failure. Statuses above IPP_STATUS_OK_EVENTS_COMPLETE are
        // errors, and "not found" means the list is simply empty.
        count_ = cups().get_dests(http_, &dests_);
        // No destination: either there is none (the scheduler says "not
        // found") or the scheduler could not be asked, which is no answer.
        const ipp_status_t status = cups().last_error();
        if (count_ <= 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND) {
            const char* why = cups().last_error_string();
            failure_ = "The printing system (CUPS) could not be asked for its printers" +
                       std::string(why && *why ? std::string(": ") + why : std::string()) + ".";
        }
        // A negative count becomes 0 so that the loops and free_dests never see it.
        if (count_ < 0)
            count_ = 0;
    }
    ~cups_system() override
    {
        cups().free_dests(count_, dests_);
        cups().close(http_);
    }

    std::vector<destination> label_printers() override
    {
        if (!failure_.empty())
            throw error(failure_, "Printer error");
        std::vector<destination> all;
        for (int i = 0; i < count_; ++i) {
            const cups_dest_t& d = dests_[i];
            // Entries with an instance name are extra instances of a queue; only the base queue is
            // listed.
            if (d.instance)
                continue;
            const char* model = cups().get_option("printer-make-and-model", d.num_options, d.options);
            const char* info = cups().get_option("printer-info", d.num_options, d.options);
            all.push_back({d.name, model ? model : "", info ? info : "", d.is_default != 0});
        }
        return choose_label_printers(all);
    }

    void print(const document& label, const destination& printer) override
    {
        // Rendering comes first, so a drawing error throws before any job exists on the printer.
        const std::string pdf = render_pdf(label);
        // The name is looked up in the list read at construction, so a queue removed since then is
        // reported as gone.
        cups_dest_t* dest = cups().get_dest(printer.name.c_str(), nullptr, count_, dests_);
        if (!dest)
            throw error("The label printer " + printer.name + " is gone.", "Printer error");
        cups_dinfo_t* info = cups().copy_dest_info(http_, dest);
        cups_option_t* options = nullptr;
        int option_count = cups().add_option("copies", "1", 0, &options);
        option_count = cups().add_option("media", media_name(label).c_str(), option_count, &options);
        int job = 0;
        ipp_status_t status = cups().create_dest_job(http_, dest, info, &job, "Label", option_count, options);
        bool ok = status == IPP_STATUS_OK;
        if (ok) {
            // The data is written only when the document was started. finish is called whenever
            // the job was created, even after a failed start or write, so the job is closed either
            // way.
            ok = cups().start_dest_document(http_, dest, info, job, "Label", CUPS_FORMAT_PDF, option_count, options, 1) ==
                     HTTP_STATUS_CONTINUE &&
                 cups().write_request_data(http_, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
            const ipp_status_t finished = cups().finish_dest_document(http_, dest, info);
            ok = ok && finished == IPP_STATUS_OK;
        }
        // Options and destination info are freed before any throw. The scheduler's message becomes
        // the description and the status name becomes the caption.
        cups().free_options(option_count, options);
        cups().free_dest_info(info);
        if (!ok) {
            const ipp_status_t last = cups().last_error();
            throw error(cups().last_error_string() ? cups().last_error_string() : "", cups().ipp_error_string(last));
        }
    }

private:
    http_t* http_;
    cups_dest_t* dests_ = nullptr;
    int count_ = 0;
    std::string failure_;   // why the destinations could not be read
};

// Empty until a test sets a factory; while it is empty, connect_printing_system uses
// connect_to_cups.
guarded<printing_system_factory> factory;   // tests: empty, CUPS

}

bool is_label_printer(const destination& d)
{
    const std::string model = lower(d.make_and_model);
    // This is a substring test, so "DYMO LabelWriter 450" matches on both words. A model string
    // containing neither word is never offered.
    return model.find("label") != std::string::npos || model.find("dymo") != std::string::npos;
}

std::vector<destination> choose_label_printers(const std::vector<destination>& all)
{
    std::vector<destination> chosen;
    std::copy_if(all.begin(), all.end(), std::back_inserter(chosen), is_label_printer);
    // The default destination comes first, then the rest by byte order of the queue name. For
    // example, [B (default), C, A] becomes B, A, C.
    std::stable_sort(chosen.begin(), chosen.end(), [](const destination& a, const destination& b) {
        if (a.is_default != b.is_default)
            return a.is_default;
        return a.name < b.name;
    });
    return chosen;
}

std::unique_ptr<printing_system> connect_to_cups()
{
    try {
        // Calling cups() first turns a missing CUPS library into label::unavailable instead of
        // platform::system_library_missing.
        cups();
    } catch (const platform::system_library_missing& e) {
        throw unavailable("The printing system (CUPS) is not installed on this computer: " + std::string(e.what()) + ".",
                          "Printer error");
    }
    http_t* http = cups().connect(cups().server(), cups().ipp_port(), nullptr, AF_UNSPEC, cups().encryption(), 1, 5000, nullptr);
    if (!http)
        throw unavailable("The printing system (CUPS) is not running on this computer.", "Printer error");
    return std::make_unique<cups_system>(http);
}

std::unique_ptr<printing_system> connect_printing_system()
{
    const printing_system_factory f = factory.copy();
    return f ? f() : connect_to_cups();
}

printing_system_factory set_printing_system_factory(printing_system_factory replacement)
{
    // The swap installs the replacement and hands back the previous factory; an empty replacement
    // restores CUPS.
    std::swap(replacement, *factory.locked());
    return replacement;
}

}
