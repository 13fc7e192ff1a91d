#pragma once
// Catalogue, product, library and content-feed commands: bearer GETs whose reply data goes to the
// interface unchanged (re-encoded with sorted keys).

#include "lib/command.hpp"

namespace mavlet {

CommandReply api_get_catalog(CommandCall& call);
CommandReply api_get_catalog_facets(CommandCall& call);
CommandReply api_get_timeline(CommandCall& call);
CommandReply api_get_product(CommandCall& call);
CommandReply api_get_collections(CommandCall& call);
CommandReply api_get_library(CommandCall& call);
CommandReply api_get_entitlement(CommandCall& call);
CommandReply api_get_download_links(CommandCall& call);
CommandReply api_get_hero_slides(CommandCall& call);
CommandReply api_get_genres(CommandCall& call);
CommandReply api_get_install_terms(CommandCall& call);
CommandReply api_get_about_page(CommandCall& call);
CommandReply api_get_install_guides(CommandCall& call);
CommandReply api_get_announcements(CommandCall& call);

}  // namespace mavlet
