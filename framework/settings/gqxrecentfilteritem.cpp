#include "gqxrecentfilteritem.h"

#include "memory.h"

GQXRecentFilterItem::~GQXRecentFilterItem() { platform::Release(parameters_); }
