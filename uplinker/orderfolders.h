#pragma once
// The order folders of the "Order Folder" setting's folder: folders named
// like "ORDER.20240131.0007" (ignoring case), ready once their "order.dat" can
// be opened for reading and writing without sharing, so not while the main
// program still writes it. Folder paths end with '/'.
#include <string>
#include <vector>

namespace orderfolders {

// "Order.Aborted", the marker of an order whose upload the user cancelled.
std::string AbortedMarkerName();

// Whether name fits "ORDER.????????.????", ignoring case.
bool IsOrderFolderName(const std::string& name);

// The name of the counter-th order folder of a local date: "ORDER.%04d%02d%02d.%04d".
std::string MakeOrderFolderName(int year, int month, int day, int counter);

// The order folders directly inside parent, sorted by name (oldest first).
std::vector<std::string> List(const std::string& parent);

// Whether the folder's "order.dat" exists and nobody else holds it.
bool IsReady(const std::string& folder);

// The path of an order folder that a caller names, when it is a real folder
// (not a link) directly inside parent with an order-folder name; empty otherwise.
std::string Accept(const std::string& parent, const std::string& path);

// The folder's file of that name, looked up ignoring case; empty when there is none.
std::string FindFile(const std::string& folder, const std::string& name);

// Deletes the temporary files ("GQX*.TMP") of safe saves in the folder that
// no one holds any more: what a crash in the middle of a rewrite left.
void RemoveStaleTemporaries(const std::string& folder);

// The last component of a folder path: the order's name in messages.
std::string NameOf(const std::string& folder);

// Settings may hold '\' separators; the result uses '/' and ends with one.
std::string AsFolder(const std::string& setting);

} // namespace orderfolders
