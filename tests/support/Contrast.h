#pragma once

#include <QColor>

#include <cmath>

// The contrast ratio of two colours as the accessibility guidelines define it: (L1 + 0.05) / (L2 + 0.05) of their
// relative luminances, 1 (same) to 21 (black on white). Normal text wants at least 4.5.
namespace contrast {

inline double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

inline double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadable = 4.5;

}  // namespace contrast
