#pragma once
// Thumbnails of the research lists: downloaded off the GUI thread, decoded
// and stretched there to list size, handed to the GUI thread only while the
// run that asked for them is still the one on screen.
#include <wx/image.h>

#include <functional>
#include <string>

// Decodes picture bytes in any format the toolkit reads and stretches them to
// 180x120 with high-quality resampling (the aspect ratio is not kept). An
// image that is not OK when the bytes are no picture. Any thread.
wxImage research_thumbnail(const std::string& bytes);

// Fetches the picture at an http(s) address (thumbnail_address() gives one)
// on a network thread. A picture that decodes is posted to the GUI thread and
// given to put there, only when wanted() (asked on the GUI thread) still
// holds (an empty wanted always does). A download that fails, or a reply
// that is no picture, says nothing: the row keeps its "No picture" frame,
// and missing (when given) is called on the GUI thread under the same
// condition. An address that is not http(s) fetches nothing.
void fetch_research_thumbnail(const std::string& address, std::function<bool()> wanted,
                              std::function<void(std::function<void()>)> post,
                              std::function<void(const wxImage&)> put, std::function<void()> missing = {});
