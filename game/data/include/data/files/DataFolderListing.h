// Listing the entries of a data folder on disk, for the per-character tables that keep one
// folder per character base model. The folder is named as the game names data paths
// ("Saves/chara/..."); the listing looks in the current language's copy of it, where the tables'
// files are then read from.
#pragma once

#include <string>
#include <vector>

// The sub-folders of "ROOT:" + folder, except "." and "..", in the finder's order.
std::vector<std::string> listSubfolders(const std::string& folder);
// The files of "ROOT:" + folder whose name contains ".xml", in the finder's order.
std::vector<std::string> listXmlFiles(const std::string& folder);
