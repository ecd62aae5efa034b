// Printing a label through libcups against a loopback scheduler that speaks
// just enough IPP: the printer list, the printer's attributes, a job and its
// document. What arrives is the label as PDF with its paper size.
#include "platform/labelfile.h"
#include "platform/labelprinters.h"
#include "support/labelscan.h"
#include "support/loopback.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

namespace {

// A cursor over one request body for ippReadIO. After reading, at marks where the IPP message
// ended, which is where a Send-Document's document bytes begin.
struct reader {
    const std::string* bytes;
    size_t at = 0;
};

// This copies at most length bytes from the cursor and returns 0 once the body is used up, which
// ippReadIO takes as end of input. Because at only grows by n and n is at most size minus at, the
// subtraction never wraps.
ssize_t read_ipp(void* context, ipp_uchar_t* buffer, size_t length)
{
    auto* r = static_cast<reader*>(context);
    const size_t n = std::min(length, r->bytes->size() - r->at);
    std::memcpy(buffer, r->bytes->data() + r->at, n);
    r->at += n;
    return static_cast<ssize_t>(n);
}

// Every byte is appended, so the full length is always reported as written.
ssize_t write_ipp(void* context, ipp_uchar_t* buffer, size_t length)
{
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(buffer), length);
    return static_cast<ssize_t>(length);
}

// One printer of the scheduler.
struct queue {
    const char* name;
    const char* make_and_model;
};

// A scheduler that decodes each POST to any path as one IPP request, records its operation and
// answers from the queue list. The public fields are what tests read after printing, and the
// handler writes them under mutex. The server starts in the constructor, so port() is valid once
// construction returns.
class fake_scheduler {
public:
    explicit fake_scheduler(std::vector<queue> queues) : queues_(std::move(queues))
    {
        server_.http().Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        server_.start();
    }
    int port() const { return server_.port(); }

    bool refuse_jobs = false;
    std::mutex mutex;
    std::vector<int> operations;
    std::string job_printer, document, format, media, copies;

private:
    // The printer URI points back at this server under /printers/<name>, so attribute queries and
    // jobs for that printer arrive with that path.
    void add_printer(ipp_t* response, const queue& q)
    {
        const std::string uri = "ipp://127.0.0.1:" + std::to_string(port()) + "/printers/" + q.name;
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, q.name);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr, uri.c_str());
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-make-and-model", nullptr, q.make_and_model);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, q.name);
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
        ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL);
        ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_MIMETYPE, "document-format-supported", nullptr, "application/pdf");
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", nullptr, "w167h288");
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr, "w167h288");
    }

    void answer(const httplib::Request& req, httplib::Response& res)
    {
        reader r{&req.body};
        ipp_t* request = ippNew();
        ippReadIO(&r, read_ipp, 1, nullptr, request);
        ipp_t* response = ippNewResponse(request);
        const int op = ippGetOperation(request);
        {
            std::lock_guard lock(mutex);
            operations.push_back(op);
        }
        switch (op) {
        case IPP_OP_CUPS_GET_PRINTERS:
            // A separator goes between printers, so each queue is its own attribute group: two
            // queues give two groups.
            for (size_t i = 0; i < queues_.size(); ++i) {
                if (i)
                    ippAddSeparator(response);
                add_printer(response, queues_[i]);
            }
            break;
        case IPP_OP_CUPS_GET_DEFAULT:
            // Answering not-found tells the client that no printer is the default.
            ippSetStatusCode(response, IPP_STATUS_ERROR_NOT_FOUND);
            break;
        case IPP_OP_GET_PRINTER_ATTRIBUTES:
            for (const queue& q : queues_) {
                // The request path picks the queue, so only the asked-for printer's attributes are
                // returned.
                if (req.path == std::string("/printers/") + q.name)
                    add_printer(response, q);
            }
            break;
        case IPP_OP_CREATE_JOB: {
            std::lock_guard lock(mutex);
            if (refuse_jobs) {
                ippSetStatusCode(response, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
                ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr,
                             "The printer is paused.");
                break;
            }
            job_printer = req.path;
            // The media keyword is recorded, but a media-col collection overwrites it with the
            // marker "media-col", so a test can tell which form the job used.
            if (ipp_attribute_t* a = ippFindAttribute(request, "media", IPP_TAG_ZERO))
                media = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
            if (ippFindAttribute(request, "media-col", IPP_TAG_BEGIN_COLLECTION))
                media = "media-col";
            if (ipp_attribute_t* a = ippFindAttribute(request, "copies", IPP_TAG_INTEGER))
                copies = std::to_string(ippGetInteger(a, 0));
            ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 7);
            ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
            break;
        }
        case IPP_OP_SEND_DOCUMENT: {
            std::lock_guard lock(mutex);
            // Send-Document carries the document bytes right after its IPP attributes in the same
            // body. r.at is where ippReadIO stopped, so the rest of the body is the document.
            document = req.body.substr(r.at);
            if (ipp_attribute_t* a = ippFindAttribute(request, "document-format", IPP_TAG_MIMETYPE))
                format = ippGetString(a, 0, nullptr);
            break;
        }
        default:
            ippSetStatusCode(response, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED);
        }
        std::string out;
        // ippWriteIO begins a message only from the idle state, so the response is reset before it
        // is serialized.
        ippSetState(response, IPP_STATE_IDLE);
        ippWriteIO(&out, write_ipp, 1, nullptr, response);
        // Both messages are freed only after the reply bytes are in out.
        ippDelete(request);
        ippDelete(response);
        res.set_content(out, "application/ipp");
    }

    std::vector<queue> queues_;
    testing_support::loopback_server server_;
};

struct scheduler_at {
    // cupsSetServer points libcups at the fake scheduler. The destructor's nullptr returns it to
    // the default server, so later tests do not talk to a stopped port.
    explicit scheduler_at(int port) { cupsSetServer(("127.0.0.1:" + std::to_string(port)).c_str()); }
    ~scheduler_at() { cupsSetServer(nullptr); }
};

TEST(LabelCups, TheLabelGoesToTheLabelPrinterAsPdf)
{
    fake_scheduler scheduler({{"Office", "HP LaserJet 4250"}, {"Shelf", "DYMO LabelWriter 450"}});
    scheduler_at at(scheduler.port());

    auto cups = label::connect_to_cups();
    const std::vector<label::destination> printers = cups->label_printers();
    // Of the two queues, only the one whose make and model marks a label printer is offered.
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].name, "Shelf");
    EXPECT_EQ(printers[0].make_and_model, "DYMO LabelWriter 450");

    label::document tag = label::document::parse(
        R"(<label width="89" height="28" media="w79h252">
             <text name="LOCATION" x="3" y="2" width="83" height="10" size="20"/>
             <barcode name="LOCATION" x="3" y="13" width="83" height="13"/>
           </label>)",
        "location.label");
    tag.set_text("LOCATION", "#B_123");
    cups->print(tag, printers[0]);

    std::lock_guard lock(scheduler.mutex);
    EXPECT_EQ(scheduler.job_printer, "/printers/Shelf");
    EXPECT_EQ(scheduler.format, "application/pdf");
    EXPECT_EQ(scheduler.copies, "1");
    // The job carries the layout's media, not the printer's media-default.
    EXPECT_EQ(scheduler.media, "w79h252");   // the layout's paper
    ASSERT_EQ(scheduler.document.compare(0, 5, "%PDF-"), 0) << scheduler.document.substr(0, 40);
    EXPECT_NE(testing_support::pdf_text(scheduler.document).find("#B_123"), std::string::npos);
    // The PDF is rasterised at 300 dpi and scanned, so the barcode has to decode back to the same
    // text that was set.
    const auto codes = testing_support::scan_codes(testing_support::grey_from_pdf(scheduler.document, 300));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].data, "#B_123");
}

TEST(LabelCups, ARefusedJobIsAnErrorWithTheSchedulersWords)
{
    fake_scheduler scheduler(std::vector<queue>{{"Shelf", "DYMO LabelWriter 450"}});
    scheduler.refuse_jobs = true;
    scheduler_at at(scheduler.port());
    auto cups = label::connect_to_cups();
    const auto printers = cups->label_printers();
    ASSERT_EQ(printers.size(), 1u);
    try {
        cups->print(label::document::parse("<label width='89' height='28'/>", "t"), printers[0]);
        ADD_FAILURE() << "printed";
    } catch (const label::error& e) {
        // A refused Create-Job surfaces as label::error whose description is the scheduler's
        // status-message text, word for word.
        EXPECT_EQ(e.description(), "The printer is paused.");
        EXPECT_FALSE(e.caption().empty());
    }
    // No document reached the scheduler after the refusal.
    EXPECT_TRUE(scheduler.document.empty());
}

TEST(LabelCups, ASchedulerWithoutLabelPrintersOffersNone)
{
    fake_scheduler scheduler(std::vector<queue>{{"Office", "HP LaserJet 4250"}});
    scheduler_at at(scheduler.port());
    // A scheduler whose only queue is not a label printer gives an empty list, not an error.
    EXPECT_TRUE(label::connect_to_cups()->label_printers().empty());
}

}
