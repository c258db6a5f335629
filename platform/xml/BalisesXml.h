#pragma once
// A text's tags read in their order without building its tree: what its first elements say is
// known for what reading them costs, whatever follows (an envelope's call before its values).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

// Its bounds are the parse's own (DomXml.h): named here only, so the parse may read tags too.
struct TypeLimitesXml;

// An element's start or end tag as a read of the tags alone sees it (ParcourirBalisesXml).
struct TBaliseXml
{
    struct TAttribut
    {
        QString NomLocal;
        QString EspaceNoms;
        QString Valeur;
    };
    // 0 for the document element.
    int Profondeur = 0;
    // An end tag carries no attributes.
    bool Fin = false;
    QString NomLocal;
    QString EspaceNoms;
    std::vector<TAttribut> Attributs;

    // The value of the attribute of that local name in that namespace; AExiste tells an empty
    // value from none.
    QString AttributNS(const QString& ANomLocal, const QString& AEspaceNoms, bool* AExiste = nullptr) const;
};

// Reads the tags of a text in their order, as a parse of it would (the same encoding, no DTD,
// nothing fetched, the same bounds), handing each to AVisiteur, without building a tree and
// without reading further than the tag after which AVisiteur answers False: a text's first
// elements are known for what reading them costs, whatever follows. Answers True when
// AVisiteur stopped the read; False when the text ended first, or was not one a parse would
// take up to where it was read (not well formed, a DTD, an encoding not read, past a bound):
// TDocumentXml::ChargerOctets then tells why. Never raises for the text; AVisiteur must not
// raise. On any thread.
bool ParcourirBalisesXml(const QByteArray& AOctets, int64_t ATailleMax, const TypeLimitesXml& ALimites,
                         const std::function<bool(const TBaliseXml&)>& AVisiteur);

} // namespace orv
