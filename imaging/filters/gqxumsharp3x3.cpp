/*
 * Hands the caller's weights to the blur that sharpening works against.
 */
#include "gqxumsharp3x3.h"

GQXUMSharp3x3::GQXUMSharp3x3(const double* weights, int amount, int threshold) : GQSharpFilter(&blur_)
{
    blur_.Filter().SetWeights(weights);
    SetAmount(amount);
    SetThreshold(threshold);
}
