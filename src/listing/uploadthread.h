#pragma once
// The upload of one submitted listing: one detached thread per listing,
// started with Run; nothing keeps a pointer to it or waits for it.
#include "listing/listing.h"

#include <wx/thread.h>

#include <string>

struct model;
struct part;

class UploadThread : public wxThread {
public:
    UploadThread(const listing& item, const std::string& description, const model& vehicle, const part& templ,
                 int purchase_price, int year, int speedo_mileage);

protected:
    ExitCode Entry() override;
};
