#pragma once
// The base of the formatters that lay a database out in its file: a binary formatter whose
// header, data-item and command operations a concrete database formatter gives (here they move
// nothing and report no error), and the class operations through which a list of formatter
// classes recognises a file and reads its version.

#include "foundation/Version.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/I_NetFormatter.h"
#include "tables/file/I_NetTranslateurNomNetDonnee.h"

namespace orv {

ORV_RESOURCESTRING(NetFormatter_RS_FichierNonOuvert, u"Aucun fichier de base n'est ouvert")

class TNetFormatter : public TBinaryFormatter, public INetTranslateurNomNetDonnee, public virtual INetFormatter
{
    ORV_CLASSE(TNetFormatter, TBinaryFormatter)
    ORV_INTERFACES(TBinaryFormatter, INetTranslateurNomNetDonnee, INetFormatter)
public:
    // Class operations, with the two virtual constructors. A class without GenreBase answers
    // EAbstractError.
    struct TableClasse : TCustomFormateur::TableClasse
    {
        TObjetPossede<TNetFormatter> (*CreerSurFichier)(IFichierNetBase*) = nullptr;
        TObjetPossede<TNetFormatter> (*CreerSurFormateur)(IFormatter*) = nullptr;
        const TEncoding* (*GetEncodageFichier)() = nullptr;
        bool (*AccepteFichier)(uint16_t, const QString&, IFormatter*) = nullptr;
        uint8_t (*GenreBase)() = nullptr;
    };
    template <class C>
    static const TTableClasse* TableDe()
    {
        return TableRemplie<TableClasse, C>(&RemplirTable<C>);
    }
    // The entries of class C; tables of descendants add theirs.
    template <class C>
    static void RemplirTable(TableClasse& ATable)
    {
        TBinaryFormatter::RemplirTable<C>(ATable);
        if constexpr (std::is_constructible_v<C, IFichierNetBase*, const TEncoding*>)
            ATable.CreerSurFichier = [](IFichierNetBase* AFichier) {
                return TObjetPossede<TNetFormatter>(::orv::Creer<C>(AFichier, C::GetEncodageFichier()));
            };
        if constexpr (std::is_constructible_v<C, IFormatter*>)
            ATable.CreerSurFormateur = [](IFormatter* AFormateur) {
                return TObjetPossede<TNetFormatter>(::orv::Creer<C>(AFormateur));
            };
        ATable.GetEncodageFichier = &C::GetEncodageFichier;
        ATable.AccepteFichier = &C::AccepteFichier;
        if constexpr (requires { C::GenreBase(); })
            ATable.GenreBase = &C::GenreBase;
    }

    // Over the stream of AFichier's open file, which takes the encoding too, not owning it;
    // keeps AFichier. Made through CreerSurFichier, AEncodageFichier is the class's
    // GetEncodageFichier. Without an open file: EInvalidOperation.
    TNetFormatter(IFichierNetBase* AFichier, const TEncoding* AEncodageFichier);
    // Over the stream of another formatter, with its encoding, not owning it.
    explicit TNetFormatter(IFormatter* AFormateur);

    // The class operations through a class reference (TNetFormatter or a descendant).
    static TObjetPossede<TNetFormatter> CreerSurFichier(TClass AClasse, IFichierNetBase* AFichier);
    static TObjetPossede<TNetFormatter> CreerSurFormateur(TClass AClasse, IFormatter* AFormateur);
    static const TEncoding* EncodageFichierDe(TClass AClasse);
    static bool AccepteFichierDe(TClass AClasse, uint16_t ASignature, const QString& AExtension,
                                 IFormatter* AFormateur);
    static uint8_t GenreBaseDe(TClass AClasse);

    // This class's own: UTF-8, and no file accepted (ASignature: the file's first 16-bit word, 0
    // for a file shorter than 2 bytes; AExtension with its full stop).
    static const TEncoding* GetEncodageFichier() { return TEncoding::UTF8(); }
    static bool AccepteFichier(uint16_t ASignature, const QString& AExtension, IFormatter* AFormateur);

    void LireEnteteFichier(Ref<IErreur>& AErreur) override;
    bool EstSectionDonnee() override;
    // The item is left as it was.
    void LireNetDonnee(TCustomNetDonnee*& ADonnee, Ref<IErreur>& AErreur) override;
    bool EstSectionCommande() override;
    void LireCommande(TCommandeModification*& ACommande, Ref<IErreur>& AErreur) override;
    void EcrireEnteteFichier(Ref<IErreur>& AErreur) override;
    void EcrireNetDonnee(TCustomNetDonnee* ADonnee, Ref<IErreur>& AErreur) override;
    void EcrireCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur) override;

    // The same name here.
    void TraduireNomNetDonnee(const QString& ANomStocke, QString& ANomCourant) override;
    // The version written in the file and the kind of base of the class: 1 when read, -1
    // otherwise. A class reading files gives it (EAbstractError here).
    virtual int32_t LireVersionFichier(TypeVersion& AVersion, uint8_t& AGenre);
    // 0; the database file reports it.
    virtual int32_t ValeurFichier();

    // The database file served; nil when made over another formatter.
    IFichierNetBase* GetFichier() const { return FFichier.get(); }

private:
    Ref<IFichierNetBase> FFichier;
};

} // namespace orv
