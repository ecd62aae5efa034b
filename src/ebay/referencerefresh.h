#pragma once
// Start-up's refresh of the cached eBay reference data.
namespace ebay {

// Fetches and stores "eBay Details" unless its shipping locations, excluded
// locations and shipping services all read non-empty, then "Category
// Mappings" unless they read non-empty. A stored value that cannot be read
// counts as unusable and is fetched again. Uses the current access token;
// failures of the requests are raised to the caller.
void refresh_reference_data();

}
