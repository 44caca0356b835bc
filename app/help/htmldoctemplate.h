#pragma once
// The document template of help pages (".htm"): each page opens in a help
// window of its own.
#include "platform/docview/doctemplate.h"

#include <memory>

std::unique_ptr<platform::DocTemplate> MakeHtmlDocTemplate(unsigned resourceId);
