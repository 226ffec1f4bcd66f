// The test view over an IIDC camera on USB: the test view, telling the
// grabber before each capture whether it runs until stopped (as the IIDC
// family view does with its pre-capture word).
#pragma once

#include "e2eview.h"

class e2eiidcview : public e2eview
{
public:
	int captureex(int count) override;
};
