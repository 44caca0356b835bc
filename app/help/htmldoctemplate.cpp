/*
 * Gives a document template the factories for a help page's document, window and view.
 */
#include "htmldoctemplate.h"

#include "gqhtmldoc.h"
#include "gqhtmlframe.h"
#include "gqhtmlview.h"

std::unique_ptr<platform::DocTemplate> MakeHtmlDocTemplate(unsigned resourceId)
{
    return std::make_unique<platform::DocTemplate>(
        resourceId, [] { return new GQHtmlDoc; }, [] { return new GQHtmlFrame; }, [] { return new GQHtmlView; });
}
