// The test view over a CoaXPress camera (the shipped CoaXPress view is not
// built yet): the test view, carrying direct I/O by high offset to the
// grabber's register port at the address given, as the IIDC2 views do, so
// that a tool's register accesses reach the camera behind the board.
#pragma once

#include "e2eview.h"

class e2ecoaxview : public e2eview
{
public:
	int initialize(grabbase3 *grabber, grabbase3 *second) override;
	int getvalue_capability_directio_size(int &a, int &b, int &unit) override;
	int devsetdata_directio(void *rec, int bytes) override;
	int devgetdata_directio(void *rec, int bytes) override;

private:
	int directio(void *rec, int bytes, bool write);
};
