#include "network/FabriqueOrdresReseau.h"

#include "foundation/MetaInfo.h"
#include "serialisation/BorneTextesLus.h"
#include "serialisation/CustomFormateur.h"

namespace orv {

namespace {

bool DansMasque(uint32_t AMasque, int ANumero)
{
    return ANumero >= 0 && ANumero < 32 && (AMasque & (1u << ANumero)) != 0;
}

// Whether ANom is all ASCII, where upper-casing is one character each and the registry's names
// can be compared without an upper-case copy.
bool NomAscii(const QString& ANom)
{
    for (const QChar c : ANom)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// ANom (ASCII) upper-cased against an upper-case name.
bool MemeNomAsciiMajuscule(const QString& ANom, const QString& AMajuscule)
{
    const qsizetype taille = ANom.size();
    if (taille != AMajuscule.size())
        return false;
    const QChar* nom = ANom.constData();
    const QChar* majuscule = AMajuscule.constData();
    for (qsizetype i = 0; i < taille; ++i) {
        const char16_t c = nom[i].unicode();
        if ((c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c) != majuscule[i].unicode())
            return false;
    }
    return true;
}

[[noreturn]] void RefuserNom(const QString& ANom)
{
    // The same report as a name nobody registered: a peer learns nothing of the classes the
    // program has.
    throw Exception(MetaInfo_RS_MetaInfoIncomplete_S().arg(ANom));
}

} // namespace

void TFabriqueOrdresReseau::Autoriser(TClass AClasse, uint32_t AEtats, uint32_t AGenres)
{
    if (AClasse == nullptr || !AClasse->InheritsFrom(TOrdreReseau::Classe()))
        throw EArgumentException(
            MetaInfo_RS_MetaInfoIncomplete_S().arg(AClasse ? AClasse->Nom : QStringLiteral("nil")));
    TObjetSerialisable::GetMetaInfoClasse(AClasse);
    for (TypeLigne& ligne : FLignes)
        if (ligne.Classe == AClasse) {
            ligne.Etats |= AEtats;
            ligne.Genres |= AGenres;
            return;
        }
    FLignes.push_back({AClasse, AClasse->Nom.toUpper(), AEtats, AGenres});
}

TClass TFabriqueOrdresReseau::ClasseAutorisee(const QString& ANomMetaInfo, int AEtat, int AGenre) const
{
    // Asked for every order received, most often more than once: an ASCII name is compared
    // where it lies.
    const bool ascii = NomAscii(ANomMetaInfo);
    const QString nom = ascii ? QString() : ANomMetaInfo.toUpper();
    const auto meme = [&](const TypeLigne& ALigne) {
        return ascii ? MemeNomAsciiMajuscule(ANomMetaInfo, ALigne.Nom) : ALigne.Nom == nom;
    };
    const auto autorisee = [&](const TypeLigne& ALigne) {
        return DansMasque(ALigne.Etats, AEtat) && DansMasque(ALigne.Genres, AGenre) ? ALigne.Classe : nullptr;
    };
    // The row found last is the first that bears its name: when it matches, it is the one.
    const size_t derniere = FDerniereLigne.load(std::memory_order_relaxed);
    if (derniere < FLignes.size() && meme(FLignes[derniere]))
        return autorisee(FLignes[derniere]);
    for (size_t i = 0; i < FLignes.size(); ++i)
        if (meme(FLignes[i])) {
            FDerniereLigne.store(i, std::memory_order_relaxed);
            return autorisee(FLignes[i]);
        }
    return nullptr;
}

namespace {

constexpr qsizetype TailleMaxNomGardee = TFabriqueOrdresReseau::LongueurMaxNomLu;

} // namespace

TObjetPossede<TOrdreReseau> TFabriqueOrdresReseau::LireOrdre(IFormatter* AFormateur,
                                                             TypeClasseFormatSerialisation AFormat, int AEtat,
                                                             int AGenre) const
{
    auto* formateur = dynamic_cast<TCustomFormateur*>(AFormateur);
    TStream* flux = AFormateur ? AFormateur->GetFlux() : nullptr;
    if (formateur == nullptr || flux == nullptr)
        throw EArgumentException(QStringLiteral("TFabriqueOrdresReseau.LireOrdre"));

    // The name is looked at first, then the object read from the same place.
    const int64_t debut = flux->GetPosition();
    struct TPorteeNom
    {
        const TFabriqueOrdresReseau& Fabrique;
        bool Prete;
        QString Propre;
        explicit TPorteeNom(const TFabriqueOrdresReseau& AFabrique)
            : Fabrique(AFabrique), Prete(!AFabrique.FNomLuPrete.exchange(true, std::memory_order_acquire))
        {}
        ~TPorteeNom()
        {
            if (!Prete)
                return;
            // A name far beyond any class's, which only a hostile peer sends, keeps no block.
            if (Fabrique.FNomLu.capacity() > TailleMaxNomGardee)
                Fabrique.FNomLu = QString();
            Fabrique.FNomLuPrete.store(false, std::memory_order_release);
        }
        QString& Texte() { return Prete ? Fabrique.FNomLu : Propre; }
    } portee(*this);
    QString& nom = portee.Texte();
    {
        TTransfertStrict strict(AFormateur);
        AFormateur->LireDebutElement(QStringLiteral("Objet"));
        AFormateur->LireDebutElement(QStringLiteral("NomMetaInfo"));
        const TPorteeBorneTextesLus borne(LongueurMaxNomLu);
        AFormateur->ReadString(nom);
    }
    flux->SetPosition(debut);
    if (nom == QLatin1String("NIL")) {
        formateur->LireObjetDeClasse(AFormat, TOrdreReseau::Classe());
        return {};
    }
    TClass classe = ClasseAutorisee(nom, AEtat, AGenre);
    if (classe == nullptr)
        RefuserNom(nom);
    TObjetPossede<TObject> objet = formateur->LireObjetDeClasse(AFormat, classe);
    auto* ordre = dynamic_cast<TOrdreReseau*>(objet.get());
    if (ordre == nullptr)
        RefuserNom(nom);
    objet.release();
    return TObjetPossede<TOrdreReseau>(ordre);
}

} // namespace orv
