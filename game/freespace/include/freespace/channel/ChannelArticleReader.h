// Reads a chat-channel article element into its article: the name text, the five condition and
// five result slots and the two pane entries. The channel table calls it for every article once it
// is installed; the chat channel's owner installs it before loading the table.
#pragma once

namespace tinyxml2 {
class XMLElement;
}

class ChArticleData;

// The element's "article_name_str_id" as the name text; condition and result slots 0 to 4 (an
// empty slot where the element names none); pane entry n (0, 1) with the layout pane named by
// "pane<n>_name" and the text named by "pane<n>_value", or by "name_str_id" when the entry has
// no text of its own.
void readChannelArticle(ChArticleData& article, const tinyxml2::XMLElement& element);

void installChannelArticleReader();
void uninstallChannelArticleReader();
