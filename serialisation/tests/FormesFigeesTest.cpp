// The bytes that descriptions of invokable services are written as, pinned: they travel between
// programs, so the way the classes list their fields may change, never these bytes.

#include "serialisation/tests/FormesFigees.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/SerialisationAuto.h"
#include "serialisation/tests/FormateurArbreElements.h"
#include "serialisation/tests/InterfacesEssai.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv {

namespace {

// Hexadecimal in lines of 32 bytes, as the pinned forms are kept.
std::string LignesHexa(const QByteArray& AOctets)
{
    std::string texte;
    for (qsizetype i = 0; i < AOctets.size(); i += 32)
        texte += "    \"" + AOctets.mid(i, 32).toHex().toStdString() + "\"\n";
    return texte;
}

QByteArray DepuisHexa(const char* AHexa)
{
    return QByteArray::fromHex(QByteArray(AHexa));
}

// The sample service's description with every field given a value that shows where it lies:
// special rights on one method, and a parameter whose value is never released.
Ref<IInfoServiceInvocable> DescriptionFigee()
{
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    description->GetInfoMethodeDIndice(4)->FAutorisationsSpeciales = 7;
    description->GetInfoMethodeDIndice(5)->GetIEmeInfoParametre(1)->FNePasLibererLaValeur = true;
    return description;
}

QByteArray Ecrire(bool AAvecTaille, const std::function<void(IFormatter*)>& AEcrire)
{
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> f(AAvecTaille ? Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &flux, false)
                                                  : Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    AEcrire(f.get());
    return flux.Octets();
}

} // namespace

TEST(FormesFigees, ADescriptionIsWrittenReadAndTracedAsPinned)
{
    struct TCas
    {
        const char* Nom;
        bool AvecTaille;
        const char* Attendu;
    };
    const TCas cas[] = {
        {"binary", false, FormeFigeeDescriptionEssai},
        {"binary with sizes", true, FormeFigeeDescriptionEssaiAvecTaille},
    };
    Ref<IInfoServiceInvocable> description = DescriptionFigee();
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QByteArray ecrit =
            Ecrire(c.AvecTaille, [&](IFormatter* f) { description->Serialiser(f, TFSTout::Classe()); });
        EXPECT_EQ(ecrit, DepuisHexa(c.Attendu)) << LignesHexa(ecrit);

        // Read back and written again: the same bytes, all of them read.
        TMemoryStream flux(DepuisHexa(c.Attendu));
        TObjetPossede<TBinaryFormatter> f(c.AvecTaille
                                              ? Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &flux, false)
                                              : Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        Ref<IInfoServiceInvocable> lue(CreerRef<TInfoServiceInvocable>());
        lue->Deserialiser(f.get(), TFSTout::Classe());
        EXPECT_EQ(flux.Restant(), 0);
        EXPECT_EQ(Ecrire(c.AvecTaille, [&](IFormatter* e) { lue->Serialiser(e, TFSTout::Classe()); }),
                  DepuisHexa(c.Attendu));
    }

    // The trace: its values framed by elements, and the names and nesting of those elements.
    const QByteArray trace =
        Ecrire(true, [&](IFormatter* f) { description->SerialiserPourTrace(f, TFSPourTrace::Classe()); });
    EXPECT_EQ(trace, DepuisHexa(FormeFigeeTraceDescriptionEssai)) << LignesHexa(trace);
    TObjetPossede<TFormateurArbreElements> arbre(Creer<TFormateurArbreElements>());
    description->SerialiserPourTrace(arbre.get(), TFSPourTrace::Classe());
    EXPECT_EQ(arbre->Arbre, QString::fromLatin1(ArbreTraceDescriptionEssai)) << arbre->Arbre.toStdString();
}

} // namespace orv
