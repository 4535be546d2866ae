// Exponent format on std::to_chars, which ignores the C locale that Qt sets
// from the environment; only the separator comes from the user's locale.
#include "FloatFormat.h"

#include <QLocale>

#include <charconv>
#include <cmath>

QString FloatToStrExponent(double Value, int Precision, int Digits)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char Buffer[64];
    // e.g. "-1.500e+03"
    auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value,
                                std::chars_format::scientific, Precision - 1);
    std::string_view Text(Buffer, Result.ptr - Buffer);
    size_t E = Text.find('e');
    std::string_view Mantissa = Text.substr(0, E);
    char Sign = Text[E + 1];
    std::string_view Exponent = Text.substr(E + 2);
    while (Exponent.size() > 1 && Exponent.front() == '0')
        Exponent.remove_prefix(1);

    QString Out = QString::fromLatin1(Mantissa.data(), Mantissa.size());
    Out.replace(QLatin1Char('.'), QLocale().decimalPoint());
    Out += QLatin1Char('E');
    Out += QLatin1Char(Sign);
    for (int I = static_cast<int>(Exponent.size()); I < Digits; ++I)
        Out += QLatin1Char('0');
    Out += QString::fromLatin1(Exponent.data(), Exponent.size());
    return Out;
}
