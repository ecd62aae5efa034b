#pragma once
// Offers a listing's first picture to the maker's MPN picture collection.
#include "core/model.h"
#include "core/part.h"

#include <wx/string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The form fields of the "/mpn-images/" post: "part", "make", "model" and
// "submodel" (of the model's first line) and "year"; empty when the model
// has no lines or there are no pictures (nothing is posted then).
std::map<std::string, std::string> mpn_image_fields(const part& templ, const model& vehicle, int year,
                                                    const std::vector<wxString>& pictures);

// The post of the first picture as the file field "image", as work for a
// thread of its own, when mpn_image_fields gives fields (else empty, and
// answered hears false at once). Made on the calling thread, where the
// change's entry begins (core/peerchanges.h: a close waits for it until the
// answer is in). Run, it reads the token (renewed when it has expired) and
// the picture, and posts them; the reply passes the maker's plain-text
// door. What failed is thrown (an outage as platform::unreachable_error,
// told by the outage place). answered, when given, hears on that thread
// whether the server took the picture (false also when nothing was sent).
std::function<void()> mpn_image_post(const part& templ, const model& vehicle, int year,
                                     const std::vector<wxString>& pictures,
                                     std::function<void(bool taken)> answered = {});

// The post run in the background on its own: its failure is told as the
// failure of work off the GUI thread is (platform/offthread.h). answered,
// when given, hears on the GUI thread, in the turn that tells the failure
// (at once, on the calling thread, when nothing is to be posted).
void post_mpn_image(const part& templ, const model& vehicle, int year, const std::vector<wxString>& pictures,
                    std::function<void(bool taken)> answered = {});
