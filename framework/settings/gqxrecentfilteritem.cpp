/*
 * Releases the parameter block that the entry took over when it was constructed.
 */
#include "gqxrecentfilteritem.h"

#include "platform/system/memory.h"

GQXRecentFilterItem::~GQXRecentFilterItem() { platform::Release(parameters_); }
