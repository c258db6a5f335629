#pragma once
// One article of a table in its stored layout, as a modification command carries it: its ident,
// the size of the stored record, then the stored record as the table item writes it.

#include "serialisation/Serialisation.h"

#include <cstdint>

namespace orv {

class TNetXi;
class TConteneurParametre;

class TArticleNetXiSerialise : public TObjetSerialisable, public IFSFichierCommandes
{
    ORV_CLASSE(TArticleNetXiSerialise, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IFSFichierCommandes)
public:
    // Freed by its owner. With a number other than 0, the article's ident and stored record are
    // taken at once, so that the object keeps the article as it is now.
    TArticleNetXiSerialise(TNetXi* ANetXi, uint32_t ANumeroArticle);
    ~TArticleNetXiSerialise() override;

    // The reserved flag, then the article.
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void EcrireFichierCommandes(IFormatter* AFormateur, TypeClasseFormatSerialisation) override
    {
        EcrireArticle(AFormateur);
    }
    void LireFichierCommandes(IFormatter* AFormateur, TypeClasseFormatSerialisation) override
    {
        LireArticle(AFormateur);
    }

    virtual void EcrireArticle(IFormatter* AFormateur);
    // The size read is not used: the record reads itself.
    virtual void LireArticle(IFormatter* AFormateur);

    TNetXi* NetXi() const { return FNetXi; }
    TConteneurParametre* Conteneur() const { return FConteneur; }
    uint32_t Ident() const { return FIdent; }

private:
    TNetXi* FNetXi;
    TConteneurParametre* FConteneur;
    uint32_t FIdent = 0;
};

void InitialiserUniteArticleNetXiSerialise();

} // namespace orv
