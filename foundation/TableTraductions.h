#pragma once
// A table of translated texts by key (keys compare ignoring case; the first text of a key
// wins), read from a language module's "CHAINES" text.

#include "platform/com/Interface.h"
#include "platform/rtl/Object.h"

#include <QHash>
#include <QString>
#include <memory>

namespace orv {

struct IPersonnalisationTraductions : IInterface
{
    static constexpr TGUID IID = "{A35DF146-8576-4B6C-9356-0EA39E5B0831}"_guid;
    virtual void Personnaliser(QString& AValeur) = 0;

protected:
    ~IPersonnalisationTraductions() = default;
};

class TTraduction : public TObject
{
    ORV_CLASSE(TTraduction, TObject)
public:
    TTraduction(const QString& ACle, const QString& AValeur) : FCle(ACle), FValeur(AValeur) {}
    TTraduction(const TTraduction&) = delete;
    TTraduction& operator=(const TTraduction&) = delete;
    const QString& Cle() const { return FCle; }
    const QString& Valeur() const { return FValeur; }
    void SetValeur(const QString& AValeur) { FValeur = AValeur; }

private:
    QString FCle;
    QString FValeur;
};

class TTableTraductions : public TObject
{
    ORV_CLASSE(TTableTraductions, TObject)
public:
    TTableTraductions() = default;
    TTableTraductions(const TTableTraductions&) = delete;
    TTableTraductions& operator=(const TTableTraductions&) = delete;

    // False, and nothing stored, when the key is present.
    bool CreerTraduction(const QString& ACle, const QString& AValeur);
    // Nil when absent.
    TTraduction* ChercherTraduction(const QString& ACle) const;
    int NombreArticles() const { return int(FDictParCle.size()); }
    void PersonnaliserTraductions(IPersonnalisationTraductions* APersonnalisation);
    // Adds every <chaine cle="KEY">TEXT</chaine> of AChaines; keys with blanks at either end are
    // passed to ASignalerCle when given.
    void LireChaines(const QString& AChaines, const std::function<void(const QString&)>& ASignalerCle = {});

private:
    QHash<QString, std::shared_ptr<TTraduction>> FDictParCle;
};

// The text of XML character entities (the five named ones and numeric ones); line breaks
// become "\n".
QString DecoderTexteChaines(QStringView ATexte);

} // namespace orv
