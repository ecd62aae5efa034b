#pragma once
// Offers a listing's first picture to the maker's MPN picture collection.
#include "core/model.h"
#include "core/part.h"

#include <wx/string.h>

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
// The server's answer is not reported; a request that cannot be made is
// (caption "Exception").
void post_mpn_image(const part& templ, const model& vehicle, int year, const std::vector<wxString>& pictures);
