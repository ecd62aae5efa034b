#pragma once
// The transfers of one upload's pictures. Each picture goes up as it is
// stored, checked first (not too large, a picture, not cut short), or as
// its copy (pictures/uploadcopy.h): the one made ahead when it is there,
// else one made here from the picture read whole. The checks and copies are
// made beside the transfers, in the pictures' order, as many at once as the
// machine has cores and never more (a copy holds a decoded picture: twelve
// camera pictures at once would hold a gigabyte), so that a transfer waits
// only for its own picture. A transfer begins when its picture is ready and
// one of the upload's slots is free, the first such picture in the list
// first: the transfers run as many at a time as there are slots, never in
// waves. The answers are taken in the pictures' order. A picture refused
// by its check ends the upload with why (nothing more is sent); a copy
// that cannot be made is said once for the upload, and its picture goes up
// as it is stored. Leaving, however it is left, drops the transfers and
// preparations not yet begun and waits for the others.
//
// The preparations and the transfers, and the reading of the watermark,
// are pieces of the program's background work (platform::run_in_background):
// the program's end waits for them as for the rest.
#include "ebay/pictureupload.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

// Which pictures go up, and how.
struct picture_upload_plan {
    std::vector<wxString> files;
    std::size_t first_place = 0;   // the place of the first among the listing's pictures
    int crop = 0;                  // the automatic-crop mode
    wxString watermark;            // the watermark's file; empty: none
    unsigned transfers = 4;        // at once
    unsigned preparations = 0;     // at once; 0: as many as the machine has cores
};

// What the transfers ask of their upload. Each is called on the thread
// that called send_pictures.
struct picture_upload_steps {
    // Says something to the seller (a question with OK alone).
    std::function<void(const std::string& text)> tell;
    // The transfers begin: `total` pictures.
    std::function<void(int total)> begun;
    // A picture sent, in the pictures' order.
    std::function<void(const ebay::picture& sent)> received;
    // After a transfer to eBay failed (try `counter`, from 0; the first
    // failure at `first_failure`, in now()'s seconds): returns once it is to
    // be tried again, throws to give up. `what` names the picture.
    std::function<void(std::exception_ptr failure, int counter, std::int64_t first_failure, const std::string& what,
                       const std::string& question)>
        retry;
    // A transfer to the maker's server failed (it is not tried again):
    // throws how the upload ends.
    std::function<void(std::exception_ptr failure)> server_failed;
    std::function<std::int64_t()> now;   // seconds
    ebay::transfer_limits retry_limits;  // of a transfer tried again
};

// Sends the plan's pictures. Throws why the upload ends: a picture refused,
// or what retry or server_failed threw. Not on the GUI thread.
void send_pictures(const picture_upload_plan& plan, const picture_upload_steps& steps);
