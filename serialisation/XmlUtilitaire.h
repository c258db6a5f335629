#pragma once
// Children by name, texts and typed attributes of XML nodes, and a document owned with its
// root, written out as text or saved under the application's data folder.

#include "platform/xml/DomXml.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace orv {

// An empty ANom stands for the node itself where said.
class TXmlUtilitaire
{
public:
    virtual ~TXmlUtilitaire() = default;

    static TNoeudXml GetFirst(TNoeudXml& ANoeudCourant, TNoeudXml ANoeud, const QString& ANom);
    static TNoeudXml GetNext(TNoeudXml& ANoeudCourant, TNoeudXml ANoeud, const QString& ANom);
    static uint32_t GetNbrNoeuds(TNoeudXml ANoeud, const QString& ANom);
    static bool Existe(TNoeudXml ANoeud, const QString& ANom);
    static bool ExisteContenu(TNoeudXml ANoeud, const QString& ANom);
    static TNoeudXml AjouterNoeud(TNoeudXml APere, const QString& ANom);
    // A text that XML cannot carry is stored as an empty one.
    static TNoeudXml CreerNoeudTexte(TNoeudXml APere, const QString& ANom, const QString& ATexte);
    static TNoeudXml CreerNoeudCDATA(TNoeudXml APere, const QString& ANom, const QString& ATexte);
    // No value removes the attribute.
    static bool AjouterAttribut(TNoeudXml APere, const QString& ANom, const QString& ANomAttribut,
                                const std::optional<QString>& AAttribut);
    static bool GetNoeud(TNoeudXml& ANoeud, TNoeudXml APere, const QString& ANom);
    // Line breaks come back as CR LF.
    static bool GetNoeudTexte(QString& ATexte, TNoeudXml ANoeud, const QString& ANom);
    static bool GetAttribut(QString& AAttribut, TNoeudXml APere, const QString& ANom, const QString& ANomAttribut);
    static bool GetCardinalAttribut(uint32_t& AAttribut, TNoeudXml APere, const QString& ANom,
                                    const QString& ANomAttribut);
    static bool GetIntegerAttribut(int32_t& AAttribut, TNoeudXml APere, const QString& ANom,
                                   const QString& ANomAttribut);
    static bool GetBooleanAttribut(bool& AAttribut, TNoeudXml APere, const QString& ANom, const QString& ANomAttribut);
    static void DetruireNoeud(TNoeudXml ANoeud, const QString& ANom);
    static bool ExisteNoeudsEnfants(TNoeudXml ANoeud);
    // ATailleMax 0: no limit; -1: ATailleMaxDefaut.
    static bool EstTailleCorrecte(QString& AChaine, int ATailleMax, int ATailleMaxDefaut);
};

class TXmlUtilitaireDonnee : public TXmlUtilitaire
{
public:
    // The characters XML forbids are taken out of the text before it is parsed; EXmlError
    // when it does not parse.
    explicit TXmlUtilitaireDonnee(const QString& AChaine = QString());
    TXmlUtilitaireDonnee(const QString& ANomFichier, bool AEstDocumentXml);

    TDocumentXml& Document() const { return *FDocument; }
    // True when the document has NO document element.
    bool GetRacine(TNoeudXml& ARacine) const;
    TNoeudXml CreerRacine(const QString& ANom);
    QString Str() const;
    QString NoeudToStr(const QString& ANomNoeud) const;
    // Under the application's data folder: AChemin + the root's name + ".xml". Failures are
    // traced, nothing is raised.
    void Sauver(const QString& AChemin) const;

private:
    std::shared_ptr<TDocumentXml> FDocument;
    TNoeudXml FRacine;
};

} // namespace orv
