#pragma once
// The upload of one submitted listing, run on its upload thread: the history
// record, pictures and video, AddItem (or the companion service's draft) with
// the recovery of a refusal, the report to the maker's server, the inventory
// tag and the final judgement. It talks to the user only through upload_gui.
#include "core/model.h"
#include "core/part.h"
#include "core/runninguploads.h"
#include "listing/listing.h"
#include "ebay/pictureupload.h"
#include "listing/uploadgui.h"
#include "listing/uploadsteps.h"
#include "settings/inventorytags.h"

#include <wx/image.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace ebay { class error; }

// Ends an upload whose failure the seller was told of already (the Retry
// question the seller declined, which said the failure, or an outage told
// with what it left undone): run_upload shows nothing more.
class upload_told_failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the upload does besides talking to the servers, replaceable in tests.
struct upload_services {
    std::function<void(int milliseconds)> pause;   // the waits between retries
    std::function<std::int64_t()> now;             // seconds since 1970
    // Carries out the inventory-tag options (print_inventory_tag).
    std::function<void(const inventory_tag& tag)> print_tag;
    unsigned transfers = 4;   // picture transfers running at once
    // Picture copies prepared at once (turned, cropped, watermarked); 0: as
    // many as the machine has cores.
    unsigned preparations = 0;
    // The tries after a transfer failed: their limits, and how long after
    // the first failure the silent tries must have ended (then the seller
    // is asked).
    ebay::transfer_limits retry_limits{10, 15};
    int silent_retry_seconds = 120;

    static upload_services standard();
};

class listing_upload {
public:
    listing_upload(const listing& l, const std::string& description, const model& vehicle, const part& templ,
                   upload_donor donor, std::shared_ptr<upload_gui> gui,
                   upload_services services = upload_services::standard());

    // Runs the whole upload. 0 when it ended normally or quietly (a refusal
    // the user cancelled), -1 when it asked the GUI to end the program.
    // Other failures escape as exceptions, with what was done left done.
    // The upload counts among the running uploads from its construction
    // until run returns, or, when a failure escapes, until end_run (the
    // failure told) or the upload's end.
    int run();
    void end_run();

    // The listing as the upload left it (addresses, ids, fees).
    const listing& result() const { return listing_; }
    // The history key written ("History\<seconds>"), empty before.
    const std::string& history_key() const { return history_key_; }

    // Refusal recovery: settles the first AddItem's refusal with the user and
    // sends the item once more. True when it was listed, false when the user
    // cancelled.
    bool recover(const ebay::error& refused);

    // The three edits the recovery can ask for.
    void request_model_edit();
    void request_part_edit();
    void request_category();

private:
    // How the listing was sent: the stock number the tag shows, and whether
    // run ends at once (the seller cancelled a refusal: 0).
    struct sent_listing {
        std::string stock_number;
        std::optional<int> ends_run;
    };

    int ask(const std::string& text, const std::string& caption = "Message");
    upload_copies copies() const;
    // The history record first: whatever becomes of the transfers, History
    // can list the listing again.
    void write_record();
    // Starts reading the tag's picture (tag_picture_).
    void start_tag_picture();
    // The pictures and the video, and their addresses in the description.
    void upload_media();
    void upload_pictures();
    // After a failed transfer (attempt `counter`, from 0, whose first
    // failure came at `first_failure`): pauses before the next attempt,
    // silently while the service is busy and the silent tries can end within
    // their time, else once the seller chose Retry; rethrows the failure when
    // the seller declines. `what` names the transfer on the status line.
    void retry_transfer(std::exception_ptr failure, int counter, std::int64_t first_failure, const std::string& what,
                        const std::string& question);
    // Pauses, telling the running uploads what is tried again and when.
    void pause_before_retry(int milliseconds, const std::string& what);
    void upload_video();
    // The companion service's draft instead of AddItem, and the record completed.
    sent_listing send_draft(const std::map<std::string, std::string>& fields);
    // AddItem (a refusal recovered with the seller), the records completed
    // and the report to the maker's server.
    sent_listing list_and_report(const std::map<std::string, std::string>& fields);
    // AddItem on the site; a listing eBay had from an earlier try counts as
    // listed, and the seller is told so.
    void add_to_ebay(int site);
    // The report to the maker's server; one the server does not take is
    // kept for the next listing's (listing/keptreports.h) and told once.
    void send_report(const std::map<std::string, std::string>& fields, const std::string& stock_number);
    // The seller's way out of each kind of refusal: false when cancelled.
    bool settle_compatibility_refusal(upload_question q);
    bool settle_category_refusal(upload_question q);
    bool settle_other_refusal(const ebay::error& refused, upload_question q);
    // Asks q: Yes and No run their edit, Cancel settles nothing (false).
    bool settle(const upload_question& q, const std::function<void()>& yes, const std::function<void()>& no);
    // Whether eBay knows the vehicle of the listing's first compatibility;
    // an error of the probe is said and counts as not known; an outage of
    // eBay is told and ends the upload (upload_told_failure).
    bool compatibility_known();
    void report_refusal(const ebay::error& refused);
    // The inventory tag of the listed item.
    inventory_tag tag_of(const std::map<std::string, std::string>& fields, const std::string& stock_number) const;

    listing listing_;
    part part_;
    model model_;
    std::string description_;
    upload_donor donor_;
    std::shared_ptr<upload_gui> gui_;
    upload_services services_;
    std::string history_key_;
    std::map<int, std::string> addresses_;
    // The first picture as the tag prints it, read beside the transfers
    // from the start of run (the tag is made after the listing, when the
    // seller waits for the end): invalid when it cannot be read. Not
    // started outside run: tag_of reads it then.
    std::shared_future<wxImage> tag_picture_;
    // Its entry among the running uploads, from construction to the end of run.
    running_upload_entry entry_;
    void step(upload_step now);
    // The running uploads learn the item's id and stock number once listed.
    void note_listed(const std::string& stock_number);
};
