#include "costing/ui/connect_windows.h"

#include "costing/ui/main_window.h"
#include "packing/ui/packing_window.h"
#include "platform/failure.h"

namespace kvorlan {

void connectWindows(TForm1& form1, TForm2& form2)
{
    form1.setPackingWindowOpener([&form2] { form2.exec(); });
    // The chart runs the packing calculation first and prints its figures.
    form1.setPackingRunner([&form2] {
        // A packing entry that cannot be read stops the chart with its message.
        const PackingResults r = form2.runCalculation();
        if (r.message)
            throw Failure(QStringLiteral("EConvertError"), *r.message);
        const PackingInputs in = form2.inputs();
        return PackingFigures{in.batch, in.stretch, in.corners, in.strip, form2.palletCountText()};
    });
}

} // namespace kvorlan
