// ProgressBarNode: shows a value in 0..1 as a filled track; the fill eases
// toward a new value instead of jumping. A new bar shows its first value at once.
#pragma once

#include <string>

#include "context/node.h"
#include "widgets/properties.h"

namespace KAVRYN {

// ProgressBarNode's own properties: (member, Python keyword, type, default).
#define KAVRYN_PROGRESS_BAR_PROPERTIES(P) \
    P(value, "value", float, 0.0f)
KAVRYN_DECLARE_PROPERTIES(ProgressBarProperties, KAVRYN_PROGRESS_BAR_PROPERTIES);

class ProgressBarNode : public UINode, public ProgressBarProperties {
public:
    static constexpr const char* TypeName = "ProgressBarNode";

    class Builder : public NodeBuilderBase<ProgressBarNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_PROGRESS_BAR_PROPERTIES)
    };

    explicit ProgressBarNode(std::string id);

    bool wantsContinuousUpdate() const override;
    const char* typeName() const override { return TypeName; }
    void update() override;
    bool takesPointer() const override { return false; }
    void draw() override;
    void resetDefaults() override;

    // The declared value as it is shown: clamped to 0..1.
    float targetValue() const;

    float displayValue = -1.0f;  // negative until the first update
};

}  // namespace KAVRYN
