// Texts for the Windows error codes the platform layer reports.
#include "platform/files/ErrorCodes.h"

namespace platform {

std::string describeError(uint32_t error) {
    switch (error) {
    case kErrorSuccess:
        return "no error";
    case kErrorFileNotFound:
        return "the file does not exist";
    case kErrorPathNotFound:
        return "a folder on the path does not exist";
    case kErrorTooManyOpenFiles:
        return "too many files are open";
    case kErrorAccessDenied:
        return "access is denied";
    case kErrorInvalidHandle:
        return "the file is not open";
    case kErrorNotEnoughMemory:
        return "not enough memory";
    case kErrorWriteFault:
        return "the device could not write";
    case kErrorReadFault:
        return "the device could not read";
    case kErrorGenFailure:
        return "the device failed";
    case kErrorSharingViolation:
        return "the file is in use";
    case kErrorHandleEof:
        return "the end of the file was reached";
    case kErrorBadNetPath:
        return "the network path was not found";
    case kErrorFileExists:
    case kErrorAlreadyExists:
        return "it already exists";
    case kErrorInvalidParameter:
        return "an argument is not valid";
    case kErrorDiskFull:
        return "the disk is full";
    case kErrorInsufficientBuffer:
        return "the buffer is too small";
    case kErrorInvalidName:
        return "the name is not valid";
    case kErrorDirNotEmpty:
        return "the folder is not empty";
    case kErrorBadArguments:
        return "the arguments are not valid";
    case kErrorNoMoreFiles:
        return "there are no more files";
    case kErrorFilenameTooLong:
        return "the name is too long";
    case kErrorNoUnicodeTranslation:
        return "the name is not valid text";
    default:
        return "error " + std::to_string(error);
    }
}

} // namespace platform
