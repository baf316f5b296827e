/*
 * Defines two separate straight-line curves: one constant, one replaceable at run time.
 */
#include "ui/tween/Curves.h"

const engine::AnimationCurve CurvesCollection::linear = engine::AnimationCurve::Linear(0, 0, 1, 1);

engine::AnimationCurve Curves::linear = engine::AnimationCurve::Linear(0, 0, 1, 1);
