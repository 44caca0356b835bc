#pragma once
// A help page's document: its path is the page file; it holds nothing else.
#include "platform/docview/document.h"

class GQHtmlDoc : public platform::Document {};
