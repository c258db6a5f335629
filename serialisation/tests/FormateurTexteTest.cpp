/*
 * Checks how the text formatters turn values into text and back, how they lay lines out, and how
 * the cache shares files between calls. Two formatters serve the writing tests: one whose elements
 * write nothing, which shows a value alone, and the real one with an indent of two spaces. Both
 * are made without a stream, and their bytes are then taken from the memory stream they hold.
 * Reading goes the other way, through a formatter that answers a fixed text to whichever typed
 * reader is called. Errors are turned into text so that tables can hold values and failures alike.
 */
#include "serialisation/FormateurTexte.h"

#include "platform/rtl/Exceptions.h"
#include "platform/stream/FileStream.h"
#include "serialisation/tests/InterfacesEssai.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <functional>

namespace orv {

namespace {

using FormateurTexte = TObjetPossede<TCustomFormateurTexte>;

// The base with elements that write nothing, to see values alone.
class TTexteBrut : public TCustomFormateurTexte
{
public:
    using TCustomFormateurTexte::TCustomFormateurTexte;
    // Returning 0 reports that no bytes were written, in keeping with an element that leaves no
    // trace.
    int32_t EcrireDebutElement(const QString&) override { return 0; }
    int32_t LireDebutElement(const QString&) override { return 0; }
    int32_t EcrireFinElement() override { return 0; }
    int32_t LireFinElement() override { return 0; }
};

FormateurTexte Brut(const QString& AEntete = QString())
{
    // The null stream matters: Ecrit relies on the formatter then holding a memory stream.
    return FormateurTexte(Creer<TTexteBrut>(TEncoding::UTF8(), nullptr, false, AEntete));
}

FormateurTexte Lignes(const QString& AEntete = QString())
{
    return FormateurTexte(Creer<TFormateurTexte>(TEncoding::UTF8(), nullptr, false, AEntete, QStringLiteral("  ")));
}

QByteArray Ecrit(TCustomFormateurTexte& AFormateur)
{
    // The cast is unchecked, so this may only be given formatters whose stream is a TMemoryStream,
    // such as those from Brut and Lignes.
    return static_cast<TMemoryStream*>(AFormateur.GetFlux())->Octets();
}

// A formatter whose LireTexte answers the given text, to drive the readers.
class TLecteurTexte : public TTexteBrut
{
public:
    explicit TLecteurTexte(const QString& ATexte) : TTexteBrut(TEncoding::UTF8(), nullptr, false), FTexte(ATexte) {}
    // Nothing is consumed: each call gives the whole text again, with its length in UTF-16 units
    // rather than bytes.
    int32_t LireTexte(QString& ATexte) override
    {
        ATexte = FTexte;
        return int32_t(FTexte.size());
    }

private:
    QString FTexte;
};

// Runs the action and gives "Class: message" for an Exception, or "(rien)" when none is raised.
// The class name is part of the result, so a right message under the wrong class still fails.
// Exceptions outside that hierarchy pass through to the test framework.
template <class F>
QString MessageDe(F AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return QStringLiteral("(rien)");
}

// Boost's macro records the names of the values, which lets WriteValeur write "mpSortant" and
// ReadValeur find it again. The values are 0 and 1.
BOOST_DEFINE_ENUM_CLASS(TypeSensEssai, mpEntrant, mpSortant)

} // namespace

TEST(FormateurTexte, ValuesAreWrittenWithFixedConventions)
{
    // A locale with a decimal comma must change nothing.
    const char* avant = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text that the returned
    // pointer designates.
    const std::string sauve = avant ? avant : "C";
    // If the system lacks this locale the call changes nothing, and the cases run under the
    // current one.
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    struct Cas
    {
        const char* Attendu;
        std::function<int32_t(IFormatter&)> Ecrire;
    };
    // Several cases sit on either side of a change of form: 1e14 is written in full but 1e15 as
    // 1E15, and 0.00001 in full but 0.0000015 as 1.5E-6. The 750 milliseconds of the date are
    // dropped, not rounded up to second 10. A Boolean gives "true" through WriteBoolean but "True"
    // through WriteValeur, which takes the name of the value.
    const Cas cas[] = {
        {"true", [](IFormatter& f) { return f.WriteBoolean(true); }},
        {"false", [](IFormatter& f) { return f.WriteBoolean(false); }},
        {"é", [](IFormatter& f) { return f.WriteChar(u'é'); }},
        {"-128", [](IFormatter& f) { return f.WriteShortInt(-128); }},
        {"255", [](IFormatter& f) { return f.WriteByte(255); }},
        {"4294967295", [](IFormatter& f) { return f.WriteCardinal(0xFFFFFFFFu); }},
        {"-9223372036854775808", [](IFormatter& f) { return f.WriteInt64(INT64_MIN); }},
        {"0.5", [](IFormatter& f) { return f.WriteDouble(0.5); }},
        {"0", [](IFormatter& f) { return f.WriteDouble(0); }},
        {"-1234.5678", [](IFormatter& f) { return f.WriteDouble(-1234.5678); }},
        {"100000000000000", [](IFormatter& f) { return f.WriteDouble(1e14); }},
        {"1E15", [](IFormatter& f) { return f.WriteDouble(1e15); }},
        {"1E20", [](IFormatter& f) { return f.WriteDouble(1e20); }},
        {"0.00001", [](IFormatter& f) { return f.WriteDouble(0.00001); }},
        {"1.5E-6", [](IFormatter& f) { return f.WriteDouble(0.0000015); }},
        {"0.333333333333333", [](IFormatter& f) { return f.WriteDouble(1.0 / 3); }},
        // A single goes through the extended form: its exact value shows to 15 digits.
        {"0.100000001490116", [](IFormatter& f) { return f.WriteSingle(0.1f); }},
        {"2024-03-05T14:07:09",
         [](IFormatter& f) { return f.WriteDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 9, 750)); }},
        {"{19CEF9EA-8FAD-4D17-AABF-FB3AC0893777}",
         [](IFormatter& f) { return f.WriteGUID("{19cef9ea-8fad-4d17-aabf-fb3ac0893777}"_guid); }},
        {"mpSortant", [](IFormatter& f) { return f.WriteValeur(TypeSensEssai::mpSortant); }},
        {"True", [](IFormatter& f) { return f.WriteValeur(true); }},
        {"", [](IFormatter& f) { return f.WriteString(QString()); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Attendu);
        FormateurTexte f = Brut();
        const int32_t ecrits = c.Ecrire(*f);
        EXPECT_EQ(Ecrit(*f), QByteArray(c.Attendu));
        // The count returned is in bytes: "é" is one character but counts for 2 in UTF-8.
        EXPECT_EQ(ecrits, int32_t(qstrlen(c.Attendu)));
    }
    // The locale belongs to the whole process, so it must be put back for later tests. The loop
    // uses EXPECT and not ASSERT, so a failed comparison still gets here.
    std::setlocale(LC_ALL, sauve.c_str());
}

TEST(FormateurTexte, ADateTimeGivenWithItsTypeIsANumberAndAnOutOfRangeEnumerationRaises)
{
    FormateurTexte f = Brut();
    // WriteDateTime would give the ISO form; through WriteValeur the same type is written as its
    // underlying number.
    f->WriteValeur(TDateTime(45356.5));
    EXPECT_EQ(Ecrit(*f), QByteArray("45356.5"));
    FormateurTexte g = Brut();
    // Valid C++, since an enum class has a fixed underlying type, but no name is recorded for 7.
    const auto horsBornes = static_cast<TypeSensEssai>(7);
    EXPECT_EQ(MessageDe([&] { g->WriteValeur(horsBornes); }),
              QStringLiteral("ERangeError: Erreur d'écriture dans le flux"));
    // The check comes before any output, so a refused value leaves no partial text.
    EXPECT_TRUE(Ecrit(*g).isEmpty());
}

TEST(FormateurTexte, TextsReadBackOrRaiseTheirConversionError)
{
    // Attendu holds either the value read, put back into text, or the "Class: message" of the
    // error.
    struct Cas
    {
        QString Texte;
        std::function<QString(IFormatter&)> Lire;
        QString Attendu;
    };
    // The type of the zero passed in picks the reader, and so the range: 256 overflows with
    // uint8_t(0), -1 with uint32_t(0), while int32_t goes through ReadInteger.
    auto entier = [](auto AZero) {
        return [AZero](IFormatter& f) {
            auto v = AZero;
            if constexpr (std::is_same_v<decltype(AZero), uint8_t>)
                f.ReadByte(v);
            else if constexpr (std::is_same_v<decltype(AZero), uint32_t>)
                f.ReadCardinal(v);
            else
                f.ReadInteger(v);
            return QString::number(v);
        };
    };
    auto date = [](IFormatter& f) {
        TDateTime d;
        f.ReadDateTime(d);
        return TexteDateHeure(d);
    };
    auto booleen = [](IFormatter& f) {
        bool b = false;
        f.ReadBoolean(b);
        return b ? QStringLiteral("vrai") : QStringLiteral("faux");
    };
    // Starts at mpEntrant, 0, so that reading "mpsortant" must really change it to give "1".
    auto enumere = [](IFormatter& f) {
        TypeSensEssai s = TypeSensEssai::mpEntrant;
        f.ReadValeur(s);
        return QString::number(int(s));
    };
    auto reel = [](IFormatter& f) {
        double d = 0;
        f.ReadDouble(d);
        return TexteFlottant(d);
    };
    // Same text form as for a double, but the value must fit a float: 1E300 is too large for one
    // and 1E-300 too small.
    auto simple = [](IFormatter& f) {
        float d = 0;
        f.ReadSingle(d);
        return TexteFlottant(d);
    };
    auto caractere = [](IFormatter& f) {
        char16_t c = 0;
        f.ReadChar(c);
        return QString(QChar(c));
    };
    auto guid = [](IFormatter& f) {
        TGUID g;
        f.ReadGUID(g);
        return GUIDToString(g);
    };
    // Reading is looser than writing in places: the separators of a date are not checked and the
    // case of an enumeration name is ignored. It is strict elsewhere: the seconds must be present,
    // "True" is not a Boolean, and a decimal comma is refused.
    const Cas cas[] = {
        {"true", booleen, "vrai"},
        {"false", booleen, "faux"},
        {"True", booleen, "EConvertError: 'True' n'est pas une valeur booléenne"},
        {"255", entier(uint8_t(0)), "255"},
        {"256", entier(uint8_t(0)), "EConvertError: Débordement d'entier"},
        {"-1", entier(uint32_t(0)), "EConvertError: Débordement d'entier"},
        {"12a", entier(int32_t(0)), "EConvertError: ''12a'' n'est pas une valeur entière valide"},
        {"2024-03-05T14:07:09", date, "2024-03-05T14:07:09"},
        {"2024/03/05 x14h07m09", date, "2024-03-05T14:07:09"},
        {"2024-03-05T14:07", date, "Exception: Mauvais format"},
        {"mpsortant", enumere, "1"},
        {"mpAilleurs", enumere, "ERangeError: Erreur de lecture du flux"},
        {"0.5", reel, "0.5"},
        {"0,5", reel, "EConvertError: '0,5' n'est pas une valeur en virgule flottante correcte"},
        {"1E300", simple, "EOverflow: Débordement en virgule flottante"},
        {"1E-300", simple, "EUnderflow: Débordement inférieur flottant"},
        {"ab", caractere, "EConvertError: L'expression \"ab\" n'a pas le nombre de caractères attendu."},
        {"{19CEF9EA-8FAD-4D17-AABF-FB3AC0893777}", guid, "{19CEF9EA-8FAD-4D17-AABF-FB3AC0893777}"},
        {"{19CEF9EA}", guid, "EConvertError: '{19CEF9EA}' n'est pas une valeur GUID correcte"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Texte.toStdString());
        TObjetPossede<TLecteurTexte> f(Creer<TLecteurTexte>(c.Texte));
        QString obtenu;
        const QString message = MessageDe([&] { obtenu = c.Lire(*f); });
        // When the reader raises, obtenu stays empty and the message is compared instead.
        EXPECT_EQ(message == QStringLiteral("(rien)") ? obtenu : message, c.Attendu);
    }
}

TEST(FormateurTexte, LinesAreIndentedByElementsAndTheHeaderComesOnce)
{
    FormateurTexte f = Lignes(QStringLiteral("# entete\r\n"));
    // An empty string still makes a line, and being the first write it brings the header with it:
    // hence the "\r\n" alone after the header.
    f->WriteString(QString());
    f->EcrireDebutElement(QStringLiteral("Bloc"));
    f->WriteInteger(7);
    // Written at the depth of its parent, two spaces; what it holds then gets four. Ending an
    // element writes nothing and only takes one indent away.
    f->EcrireDebutElement(QStringLiteral("Sous"));
    f->WriteBoolean(true);
    f->EcrireFinElement();
    f->EcrireFinElement();
    // The surplus call must neither raise nor make the depth negative, so "fin" comes out
    // unindented.
    f->EcrireFinElement(); // nothing left to remove
    f->WriteString(QStringLiteral("fin"));
    EXPECT_EQ(Ecrit(*f), QByteArray("# entete\r\n\r\nBloc\r\n  7\r\n  Sous\r\n    true\r\nfin\r\n"));
}

TEST(FormateurTexte, AnObjectTraceShowsItsMetaInformationNameThenItsValues)
{
    MetaInfoClasseDeclaree(TObjetEssai::Classe());
    TObjetPossede<TObjetEssai> objet(Creer<TObjetEssai>());
    objet->Valeur = 12;
    objet->Texte = QStringLiteral("douze");
    FormateurTexte f = Lignes();
    f->EcrireObjet(objet.get(), TFSPourTrace::Classe());
    const QByteArray texte = Ecrit(*f);
    // Only the start of the trace and the presence of both values are checked, so other fields may
    // be added in between. The whole trace is printed on failure.
    EXPECT_TRUE(texte.startsWith("Objet\r\n  NomMetaInfo\r\n    ")) << texte.constData();
    EXPECT_TRUE(texte.contains("12\r\n")) << texte.constData();
    EXPECT_TRUE(texte.contains("douze\r\n")) << texte.constData();
}

TEST(FormateurTexte, TheCacheKeepsOneFileOpenAndAppendsWithoutASecondHeader)
{
    QTemporaryDir dossier;
    const QString premier = dossier.filePath(QStringLiteral("a.log"));
    const QString second = dossier.filePath(QStringLiteral("b.log"));
    auto lire = [](const QString& AChemin) {
        QFile f(AChemin);
        // A file that cannot be opened gives a text of its own, so that it is not confused with an
        // empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
    };
    {
        TObjetPossede<TCacheFormateurFichierTexte> cache(Creer<TCacheFormateurFichierTexte>(QStringLiteral("H\r\n")));
        // The cache keeps ownership of the formatter, and this pointer is not used again once
        // another path has been asked for.
        IFormatter* f = cache->GetFormateur(premier);
        f->WriteString(QStringLiteral("un"));
        EXPECT_EQ(cache->GetFormateur(premier), f);
        // Others may read the file being written, not write it.
        EXPECT_NO_THROW(TFileStream(premier, fmOpenRead | fmShareDenyNone));
        EXPECT_THROW(TFileStream(premier, fmOpenWrite | fmShareDenyNone), EFileStreamError);
        // Going to b.log and back makes the cache reopen a.log, where "trois" must follow "un"
        // without a new header.
        cache->GetFormateur(second)->WriteString(QStringLiteral("deux"));
        cache->GetFormateur(premier)->WriteString(QStringLiteral("trois"));
    }
    // Read after the block above has destroyed the cache, so that both files are closed and fully
    // written.
    EXPECT_EQ(lire(premier), QByteArray("H\r\nun\r\ntrois\r\n"));
    EXPECT_EQ(lire(second), QByteArray("H\r\ndeux\r\n"));

    TObjetPossede<TCacheFormateurFichierTexte> cache(Creer<TCacheFormateurFichierTexte>(QString()));
    // The cache does not make the missing folder: the error of the file stream reaches the caller.
    EXPECT_THROW(cache->GetFormateur(dossier.filePath(QStringLiteral("absent/c.log"))), EFileStreamError);
    // The failed opening must leave the cache usable for another path.
    EXPECT_NE(cache->GetFormateur(premier), nullptr);
}

} // namespace orv
