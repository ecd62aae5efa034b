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

// Posts the first picture as the file field "image" in the background when
// mpn_image_fields gives fields: the token is read (renewed when it has
// expired), the picture read and the request made off the calling thread.
// The reply passes the maker's plain-text door: a failure is told once (an
// outage by the outage place, a reply that is no answer in one notice); a
// request that cannot be made is told as well (caption "Exception").
// answered, when given, hears on a network thread whether the server took
// the picture (false also when nothing was sent).
void post_mpn_image(const part& templ, const model& vehicle, int year, const std::vector<wxString>& pictures,
                    std::function<void(bool taken)> answered = {});
