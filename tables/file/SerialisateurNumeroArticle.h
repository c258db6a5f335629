#pragma once
// A service parameter that holds the number of an article of one client/server table travels
// as the article's ident: numbers are local to each copy of a base, idents are shared. The
// table is named in a serialised service description by its persistence delegate (the table's
// item), found again through the formatter's context on reading.

#include "platform/rtl/ResourceString.h"
#include "serialisation/SerialisateursSimples.h"

namespace orv {

ORV_RESOURCESTRING(SerialisateurNumeroArticle_RS_MethodeInconnue, u"Méthode inconnue : %s")
ORV_RESOURCESTRING(SerialisateurNumeroArticle_RS_TableInconnue, u"Table inconnue : %s")

struct IInfoServiceInvocable;
class TXiClientServeur_;

class TSerialisateurNumeroArticle : public TSerialisateurParametreCardinal
{
    ORV_CLASSE(TSerialisateurNumeroArticle, TSerialisateurParametreCardinal)
public:
    explicit TSerialisateurNumeroArticle(bool AAutoLiberation = true) : TSerialisateurParametreCardinal(AAutoLiberation)
    {}
    explicit TSerialisateurNumeroArticle(TXiClientServeur_* ATable);

    // Number 0 and ident 0 stand for each other; a number or an ident no article holds raises
    // EExceptionArticleInexistant.
    void ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    void FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    int32_t TailleMinimaleLue(IFormatter*) override { return 4; }
    // The ident is read anywhere; only the loop may look it up in the table.
    TypeLectureAnticipee LectureAnticipee() override { return TypeLectureAnticipee::EnDeuxTemps; }
    void LireSansResoudre(TConteneurParametre* AConteneur, IFormatter* AFormateur) override;
    void Resoudre(TConteneurParametre* AConteneur) override;
    // Read where it lies (an array's element, a record's field), resolved at once, or left for
    // the loop while IdentsAResoudre is set.
    void FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                             bool ASurPlace) override;
    uint32_t ResoudreIdent(uint32_t AIdent) override;
    bool DiffereSesIdents() override { return true; }
    // The inherited fields, then "NomTable": the name of the table's persistence delegate. On
    // reading, the formatter's context must name a table item by it.
    void TransfererChamps(TChampsPersistants& AChamps) override;

    TXiClientServeur_* Table() const { return FTable; }
    // How many idents the program has looked up in their tables on reading: what a call's
    // numbers cost the loop.
    static uint64_t NombreResolutions();

private:
    TXiClientServeur_* FTable = nullptr;
};

// Installs a serialiser of article numbers of ATable for that parameter of that method; an
// unknown method or parameter raises EArgumentException.
void DeclarerSerialisateurNumeroArticle(IInfoServiceInvocable* AInfoService, const QString& ANomMethode,
                                        const QString& ANomParametre, TXiClientServeur_* ATable);

void InitialiserUniteSerialisateurNumeroArticle();

} // namespace orv
