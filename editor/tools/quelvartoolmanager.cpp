/*
 * Creates one instance of each editing tool and adds it to the manager. The order of the array is
 * the order of registration.
 */
#include "quelvartoolmanager.h"

#include "gqxtoolcrop.h"
#include "gqxtoolonclick.h"
#include "gqxtoolpanzoom.h"
#include "gqxtoolrotate.h"
#include "gqxtoolselectpolygon.h"
#include "gqxtoolselectshape.h"
#include "gqxtoolselecttraced.h"
#include "gqxtoolsimpletext.h"

#include <new>

bool QuelvarToolManager::RegisterTools()
{
    GQXImageTool* tools[] = {
        new (std::nothrow) GQXToolSelectRectangle,
        new (std::nothrow) GQXToolSelectEllipse,
        new (std::nothrow) GQXToolSelectLasso,
        new (std::nothrow) GQXToolSelectPolygon,
        new (std::nothrow) GQXToolSelectWand,
        new (std::nothrow) GQXToolZoom,
        new (std::nothrow) GQXToolPan,
        new (std::nothrow) GQXToolCrop,
        new (std::nothrow) GQXToolRotate,
        new (std::nothrow) GQXToolSimpleText,
        new (std::nothrow) GQXToolFill,
        new (std::nothrow) GQXToolRedEye,
    };
    // A tool that could not be allocated is left out and the rest are still added; the result is
    // true either way.
    for (GQXImageTool* tool : tools)
        if (tool)
            AddTool(tool);
    return true;
}
