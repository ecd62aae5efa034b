#pragma once
// The pictures of the first-run setup pages and of the template gallery:
// the path by which a page names each and its PNG resource.

// One picture: request path and PNG resource id.
struct setupimage {
    const char* path;
    int png;
};
// Ended by an entry with an empty path.
extern const setupimage setupimages[];
