#pragma once
// The product's extension of the program object: opening and testing its account books.
#include "GlobalProgram.h"
#include "ElementIntf.h"

namespace zq {

// Answered by the product's program object beside IProgram (ask for either on the other).
struct IZqProgram : IInterface
{
    ZQ_IID(IInterface, "{4BFC5B1B-88E1-4D85-9819-6246CF31A0D8}")
    // Null when the file cannot be opened or was not made from the product's template.
    virtual Ref<ISqlAccountBookElement> OpenJetAccountBook(const QString &filePath) = 0;
    virtual void TestDataFile(const QString &filePath) = 0;
};

// The global program object as IZqProgram; false (and null) when it does not carry it.
inline bool GetZqProgram(Ref<IZqProgram> &program)
{
    program = query<IZqProgram>(GlobalProgram);
    return bool(program);
}

} // namespace zq
