/*
 * Lists bridges as aligned text or as JSON. Each bridge is queried once into a Listing, and both
 * formats are built from those, so they show the same data. With no bridges the result is an empty
 * array or an empty text.
 */
#include "cli/bridge_list.h"

#include "bridge/bridge_ids.h"
#include "bridge/product_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace kiv::cli {

namespace {

struct Listing {
    QString id;
    QString mode;
    QString product;
};

// A product text that cannot be read stays empty and the bridge is still listed. The mode follows
// from the product ID alone and stays "unknown" for an ID that is neither of the two known ones.
Listing listingOf(const AttachedBridge& bridge) {
    Cp210xManufacturing& library = bridge.backend->manufacturing();
    Listing listing{QString::fromStdString(bridge.id), QStringLiteral("unknown"), QString()};
    CP210x_PRODUCT_STRING product{};
    if (library.CP210x_GetProductString(0, product, CP210x_RETURN_DESCRIPTION) == BRIDGE_SUCCESS)
        listing.product = QString::fromLatin1(productText(product));
    const BridgeIds ids = readBridgeIds(library);
    if (ids.productId == CP210X_PID_VCP)
        listing.mode = QStringLiteral("VCP");
    else if (ids.productId == CP210X_PID_USBXPRESS)
        listing.mode = QStringLiteral("USBXpress");
    return listing;
}

} // namespace

QString bridgeList(const std::vector<AttachedBridge>& bridges, bool json) {
    std::vector<Listing> listings;
    for (const AttachedBridge& bridge : bridges)
        listings.push_back(listingOf(bridge));
    if (json) {
        QJsonArray array;
        for (const Listing& l : listings)
            array.append(QJsonObject{{QStringLiteral("id"), l.id},
                                     {QStringLiteral("mode"), l.mode},
                                     {QStringLiteral("product"), l.product}});
        // toJson ends its text with a line break; trimming it makes both formats end without one.
        return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).trimmed();
    }
    qsizetype idWidth = 0;
    for (const Listing& l : listings)
        idWidth = std::max(idWidth, l.id.size());
    QStringList lines;
    // A negative width pads on the right: "VCP" gets six spaces to fill 9, the length of
    // "USBXpress".
    for (const Listing& l : listings)
        lines << QStringLiteral("%1  %2  %3").arg(l.id, -idWidth).arg(l.mode, -9).arg(l.product);
    return lines.join(QLatin1Char('\n'));
}

} // namespace kiv::cli
